/*
 * Implements an in-memory device. Each texture or buffer handle shares a state struct whose
 * storage is zero-filled and allocated only when its descriptor passes validation; otherwise the
 * state keeps an error text that later uses report. Command encoders check each command as it is
 * recorded and keep the first error, so `finish` yields either every command or none.
 * `Queue::submit` refuses a whole command buffer that touches a mapped or pending buffer, then
 * runs copies with memcpy/memmove and dispatches kernels over the workgroup grid. Map requests
 * wait in a list the device shares with its buffers, and `poll_wait` settles them, so a caller
 * maps, polls, reads and then unmaps before submitting again.
 */
#include "render/device.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "util/parallel.hpp"

namespace melvox::render::gpu {

// One queued map request. `buffer` is null exactly when `error` is non-empty, so a rejected
// request never touches buffer state when it completes.
struct PendingMap {
  std::shared_ptr<BufferState> buffer;
  MapCallback callback;
  std::string error;  // a rejected request completes with this
};
// Owned by the device through a shared_ptr; buffers keep only a weak_ptr, so once the device is
// destroyed the list and any callbacks still queued are destroyed uncalled.
struct PendingMaps {
  std::vector<PendingMap> list;
};

// Zeroed storage from calloc: the system maps its pages on first touch, so memory a resource
// never writes (the readback of a road not taken) costs nothing, as on a device.
template <class T>
class ZeroedArray {
 public:
  ZeroedArray() = default;
  // A zero count gives a null pointer and size 0 without calling calloc; a failed calloc for a
  // nonzero count throws rather than leaving a null array that claims a size.
  explicit ZeroedArray(size_t n) : data_(n ? static_cast<T*>(std::calloc(n, sizeof(T))) : nullptr), size_(n) {
    if (n && !data_) throw std::bad_alloc();
  }
  T* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  // Freed with std::free because the memory came from calloc; the unique_ptr also makes the array
  // move-only, so a resource's storage has one owner.
  std::unique_ptr<T, Free> data_;
  size_t size_ = 0;
};

struct TextureState {
  TextureDescriptor desc;
  std::string error;
  // width * height * 4 bytes, allocated only for a valid descriptor; an invalid texture keeps an
  // empty array.
  ZeroedArray<uint8_t> texels;
};

struct BufferState {
  BufferDescriptor desc;
  std::string error;
  // Held as words so kernels may address it in 32-bit units; bytes() views the same storage.
  ZeroedArray<uint32_t> words;
  // Moves Unmapped to Pending in map_async, Pending to Mapped in poll_wait, and Mapped to Unmapped
  // in unmap; a buffer mapped at creation starts out Mapped.
  MapState map_state = MapState::Unmapped;
  // Set by create_buffer for every buffer, invalid ones included, so even a rejected map request
  // can report through poll_wait.
  std::weak_ptr<PendingMaps> device_pending;

  // Storage is rounded up to whole words (a size of 10 gives 3 words, 12 bytes), but the spans
  // built on this view expose only desc.size bytes.
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
};

namespace {

// Static storage so label() on a null handle can return a reference that outlives the call.
const std::string kEmpty;

// Substitutes a placeholder so error messages never show a blank name.
std::string label_of(const std::string& label) { return label.empty() ? "<unlabelled>" : label; }

}  // namespace

// ---- Texture ----

const std::string& Texture::label() const { return state_ ? state_->desc.label : kEmpty; }
// Null handles report zero or default values instead of failing.
uint32_t Texture::width() const { return state_ ? state_->desc.width : 0; }
uint32_t Texture::height() const { return state_ ? state_->desc.height : 0; }
TextureFormat Texture::format() const { return state_ ? state_->desc.format : TextureFormat::Rgba8Unorm; }
uint32_t Texture::usage() const { return state_ ? state_->desc.usage : 0; }
// A null handle reports a non-empty error, so callers that test error().empty() treat a missing
// texture as invalid.
const std::string& Texture::error() const {
  static const std::string missing = "texture does not exist";
  return state_ ? state_->error : missing;
}
// Empty for a null handle and for an invalid texture, whose storage was never allocated.
std::span<uint8_t> Texture::texels() const {
  if (!state_) return {};
  return {state_->texels.data(), state_->texels.size()};
}

// The view caches the raw texel pointer and the width. The copy of the handle it holds keeps the
// state, and so that pointer, alive; the pointer is null for a null or invalid texture.
TextureView Texture::create_view() const {
  TextureView v;
  v.texture_ = *this;
  if (state_) {
    v.texels_ = state_->texels.data();
    v.width_ = state_->desc.width;
  }
  return v;
}

// ---- Buffer ----

const std::string& Buffer::label() const { return state_ ? state_->desc.label : kEmpty; }
uint64_t Buffer::size() const { return state_ ? state_->desc.size : 0; }
uint32_t Buffer::usage() const { return state_ ? state_->desc.usage : 0; }
const std::string& Buffer::error() const {
  static const std::string missing = "buffer does not exist";
  return state_ ? state_->error : missing;
}
MapState Buffer::map_state() const { return state_ ? state_->map_state : MapState::Unmapped; }

// Checks run in order and the first problem wins; for example, an invalid buffer that is also
// mapped is reported as invalid.
void Buffer::map_async(MapMode mode, MapCallback callback) const {
  std::string problem;
  if (!state_) {
    problem = "buffer does not exist";
  } else if (!state_->error.empty()) {
    problem = fmt::format("buffer {} is invalid: {}", label_of(state_->desc.label), state_->error);
  } else if (state_->map_state != MapState::Unmapped) {
    problem = fmt::format("buffer {} is already mapped or has a map request pending", label_of(state_->desc.label));
  } else if (mode == MapMode::Read && !(state_->desc.usage & BufferUsage::MapRead)) {
    problem = fmt::format("buffer {} was not created with the map-read usage", label_of(state_->desc.label));
  } else if (mode == MapMode::Write && !(state_->desc.usage & BufferUsage::MapWrite)) {
    problem = fmt::format("buffer {} was not created with the map-write usage", label_of(state_->desc.label));
  }
  // For a null handle there is no device to complete through, so that callback is dropped as well,
  // and the problem text goes unused.
  auto pending = state_ ? state_->device_pending.lock() : nullptr;
  if (!pending) {
    // The device is gone: the request can never complete, and the callback is dropped uncalled.
    return;
  }
  // A rejected request still completes through the device, with the error.
  if (problem.empty()) state_->map_state = MapState::Pending;
  pending->list.push_back(PendingMap{problem.empty() ? state_ : nullptr, std::move(callback), problem});
}

// Empty while the buffer is Pending, not just while it is Unmapped; the length is desc.size, not
// the word-rounded storage.
std::span<const uint8_t> Buffer::mapped_range() const {
  if (!state_ || state_->map_state != MapState::Mapped) return {};
  return {state_->bytes(), state_->desc.size};
}

std::span<uint8_t> Buffer::mapped_range_mut() const {
  if (!state_ || state_->map_state != MapState::Mapped) return {};
  return {state_->bytes(), state_->desc.size};
}

// Has no effect unless the buffer is Mapped; a Pending request is not cancelled and will still
// become Mapped at the next poll.
void Buffer::unmap() const {
  if (state_ && state_->map_state == MapState::Mapped) state_->map_state = MapState::Unmapped;
}

// ---- Device ----

Device::Device(Limits limits) : limits_(limits), pending_(std::make_shared<PendingMaps>()) {}
// Releasing pending_ destroys queued map requests; afterwards map_async on the device's buffers
// finds the weak_ptr expired.
Device::~Device() = default;

// Always returns a live state. The first failed check sets the error, and storage is allocated
// only when none failed, e.g. 300 x 200 gives 240000 zeroed bytes.
Texture Device::create_texture(const TextureDescriptor& desc) {
  Texture t;
  t.state_ = std::make_shared<TextureState>();
  t.state_->desc = desc;
  std::string& err = t.state_->error;
  if (desc.width > limits_.max_texture_dimension_2d || desc.height > limits_.max_texture_dimension_2d) {
    err = fmt::format("texture {} of {} x {} exceeds the largest 2D texture dimension {}", label_of(desc.label),
                      desc.width, desc.height, limits_.max_texture_dimension_2d);
  } else if (desc.depth_or_array_layers != 1 || desc.mip_level_count != 1 || desc.sample_count != 1) {
    err = fmt::format("texture {}: only one layer, one mip level and one sample are supported", label_of(desc.label));
  } else if (desc.usage == 0) {
    err = fmt::format("texture {} has no usage", label_of(desc.label));
  }
  // Widened to size_t before multiplying so the byte count is not computed in 32 bits.
  if (err.empty()) t.state_->texels = ZeroedArray<uint8_t>(static_cast<size_t>(desc.width) * desc.height * 4);
  return t;
}

Buffer Device::create_buffer(const BufferDescriptor& desc) {
  Buffer b;
  b.state_ = std::make_shared<BufferState>();
  b.state_->desc = desc;
  b.state_->device_pending = pending_;
  std::string& err = b.state_->error;
  if (desc.size > limits_.max_buffer_size) {
    err = fmt::format("buffer {} of {} bytes exceeds the largest buffer size {}", label_of(desc.label), desc.size,
                      limits_.max_buffer_size);
  } else if (desc.usage == 0) {
    err = fmt::format("buffer {} has no usage", label_of(desc.label));
  } else if ((desc.usage & BufferUsage::MapRead) &&
             (desc.usage & ~(BufferUsage::MapRead | BufferUsage::CopyDst))) {
    err = fmt::format("buffer {}: map-read may only be combined with copy-destination", label_of(desc.label));
  } else if (desc.mapped_at_creation && desc.size % 4 != 0) {
    err = fmt::format("buffer {} mapped at creation must have a size that is a multiple of 4", label_of(desc.label));
  }
  if (err.empty()) {
    // Rounds up to whole words: size 10 gives 3 words, and size 0 gives an empty array.
    b.state_->words = ZeroedArray<uint32_t>((desc.size + 3) / 4);
    // Starts Mapped over zeroed bytes with no pending request, so no poll is needed before writing
    // through mapped_range_mut.
    if (desc.mapped_at_creation) b.state_->map_state = MapState::Mapped;
  }
  return b;
}

std::shared_ptr<const ShaderModule> Device::create_shader_module(ShaderModule module) {
  return std::make_shared<const ShaderModule>(std::move(module));
}

BindGroupLayout Device::create_bind_group_layout(std::string label, std::vector<BindGroupLayoutEntry> entries) {
  return BindGroupLayout{std::move(label), std::move(entries)};
}

PipelineLayout Device::create_pipeline_layout(std::string label, std::vector<BindGroupLayout> layouts) {
  return PipelineLayout{std::move(label), std::move(layouts)};
}

// The first failed check sets the error. The entry point must match the module's exactly, and a
// layout may hold zero or one bind group layout.
std::shared_ptr<const ComputePipeline> Device::create_compute_pipeline(std::string label, PipelineLayout layout,
                                                                       std::shared_ptr<const ShaderModule> module,
                                                                       const std::string& entry_point) {
  auto p = std::make_shared<ComputePipeline>();
  p->label = std::move(label);
  p->layout = std::move(layout);
  p->module = std::move(module);
  if (!p->module || !p->module->kernel) {
    p->error = fmt::format("compute pipeline {} has no shader", label_of(p->label));
  } else if (p->module->entry_point != entry_point) {
    p->error = fmt::format("shader module {} has no entry point {}", label_of(p->module->label), entry_point);
  } else if (p->layout.bind_group_layouts.size() > 1) {
    p->error = fmt::format("compute pipeline {}: only bind group 0 is supported", label_of(p->label));
  }
  return p;
}

// Counts must match first; then each layout entry must find an entry with its binding. With equal
// counts, a duplicated binding leaves some layout binding unmatched and so fails.
std::shared_ptr<const BindGroup> Device::create_bind_group(std::string label, const BindGroupLayout& layout,
                                                           std::vector<BindGroupEntry> entries) {
  auto g = std::make_shared<BindGroup>();
  g->label = std::move(label);
  g->entries = std::move(entries);
  if (g->entries.size() != layout.entries.size()) {
    g->error = fmt::format("bind group {} has {} entries, its layout {}", label_of(g->label), g->entries.size(),
                           layout.entries.size());
    return g;
  }
  for (const auto& le : layout.entries) {
    auto it = std::find_if(g->entries.begin(), g->entries.end(),
                           [&](const BindGroupEntry& e) { return e.binding == le.binding; });
    if (it == g->entries.end()) {
      g->error = fmt::format("bind group {} lacks binding {}", label_of(g->label), le.binding);
      return g;
    }
    // Only usage is checked here, not whether the resource itself is invalid; dispatch_workgroups
    // checks resource errors.
    if (le.kind == BindingKind::Texture2dFloat) {
      const auto* view = std::get_if<TextureView>(&it->resource);
      if (!view || !*view || !(view->texture().usage() & TextureUsage::TextureBinding)) {
        g->error = fmt::format("bind group {}: binding {} needs a texture with the texture-binding usage",
                               label_of(g->label), le.binding);
        return g;
      }
    } else {
      const auto* buf = std::get_if<Buffer>(&it->resource);
      // Every non-uniform kind needs the Storage usage.
      uint32_t need = le.kind == BindingKind::UniformBuffer ? BufferUsage::Uniform : BufferUsage::Storage;
      if (!buf || !*buf || !(buf->usage() & need)) {
        g->error = fmt::format("bind group {}: binding {} needs a buffer with the {} usage", label_of(g->label),
                               le.binding, le.kind == BindingKind::UniformBuffer ? "uniform" : "storage");
        return g;
      }
    }
  }
  return g;
}

// The list is swapped into a local first, so callbacks that call map_async append to a fresh list.
// A failed request gets a failure result; a successful one is marked Mapped before its callback,
// so the callback can read mapped_range at once.
void Device::poll_wait() {
  // Callbacks may issue new map requests; those wait for the next poll.
  std::vector<PendingMap> ready;
  ready.swap(pending_->list);
  for (auto& p : ready) {
    if (!p.error.empty()) {
      p.callback(fail(fmt::format("buffer mapping failed: {}", p.error)));
      continue;
    }
    p.buffer->map_state = MapState::Mapped;
    p.callback(MapResult{});
  }
}

// Counts rejected requests too, since they also complete only through poll_wait; wait_on_device
// stops polling at zero.
size_t Device::pending_maps() const { return pending_->list.size(); }

// Always appends a device and answers its index; it never returns nullopt.
std::optional<size_t> GpuContext::device(Limits limits) {
  devices.push_back(std::make_unique<Device>(limits));
  return devices.size() - 1;
}

// ---- CommandEncoder ----

void CommandEncoder::invalid(std::string message) {
  // Keeps only the first message. Commands recorded before and after it stay in commands_, but
  // finish discards them all.
  if (error_.empty()) error_ = std::move(message);
}

namespace {

// Problems a buffer has as the source or destination of a copy.
std::string copy_buffer_problem(const Buffer& b, uint32_t need_usage, const char* role) {
  // Empty when the buffer suits the copy; need_usage also selects the wording of the message.
  if (!b) return fmt::format("copy {} buffer does not exist", role);
  if (!b.error().empty()) return fmt::format("copy {} buffer {} is invalid: {}", role, label_of(b.label()), b.error());
  if (!(b.usage() & need_usage))
    return fmt::format("copy {} buffer {} lacks the copy-{} usage", role, label_of(b.label()),
                       need_usage == BufferUsage::CopySrc ? "source" : "destination");
  return {};
}

}  // namespace

void CommandEncoder::copy_texture_to_buffer(const TexelCopyTextureInfo& source, const TexelCopyBufferInfo& destination,
                                            Dim3 extent) {
  const Texture& t = source.texture;
  // For a null handle, error() supplies the "does not exist" text.
  if (!t || !t.error().empty()) return invalid(fmt::format("copy source texture is invalid: {}", t.error()));
  if (!(t.usage() & TextureUsage::CopySrc))
    return invalid(fmt::format("copy source texture {} lacks the copy-source usage", label_of(t.label())));
  if (auto p = copy_buffer_problem(destination.buffer, BufferUsage::CopyDst, "destination"); !p.empty())
    return invalid(p);
  if (source.mip_level != 0 || extent.z != 1 || source.origin_z != 0)
    return invalid("copy of a texture: only mip level 0 and one layer exist");
  // Widened to 64 bits so origin plus extent cannot wrap: origin_x 4294967295 plus width 1 would
  // be 0 in 32 bits.
  if (uint64_t{source.origin_x} + extent.x > t.width() || uint64_t{source.origin_y} + extent.y > t.height())
    return invalid(fmt::format("copy of {} x {} texels lies outside texture {}", extent.x, extent.y,
                               label_of(t.label())));
  // Applies to single-row copies too; bytes_per_row 0 passes this check.
  if (destination.bytes_per_row % kCopyBytesPerRowAlignment != 0)
    return invalid(fmt::format("bytes per row {} is not a multiple of {}", destination.bytes_per_row,
                               kCopyBytesPerRowAlignment));
  uint64_t row_bytes = uint64_t{extent.x} * 4;
  // A single row is never strided, so its bytes_per_row may be smaller than the row.
  if (extent.y > 1 && destination.bytes_per_row < row_bytes)
    return invalid(fmt::format("bytes per row {} is less than a row of {} bytes", destination.bytes_per_row, row_bytes));
  if (extent.x > 0 && extent.y > 0) {
    // The last row needs only its own bytes, not a full stride. For example, offset 0, 100 x 3
    // texels and 512 bytes per row give 0 + 2 * 512 + 400 = 1424; an empty extent skips this
    // check, which also keeps extent.y - 1 from wrapping.
    uint64_t needed = destination.offset + uint64_t{extent.y - 1} * destination.bytes_per_row + row_bytes;
    if (needed > destination.buffer.size())
      return invalid(fmt::format("copy needs {} bytes, buffer {} has {}", needed, label_of(destination.buffer.label()),
                                 destination.buffer.size()));
  }
  // The command holds copies of the handles, keeping the resources alive until it runs. Map state
  // is checked at submit, not here.
  commands_.emplace_back(CopyTextureToBuffer{source, destination, extent});
}

void CommandEncoder::copy_buffer_to_buffer(const Buffer& source, uint64_t source_offset, const Buffer& destination,
                                           uint64_t destination_offset, uint64_t size) {
  if (auto p = copy_buffer_problem(source, BufferUsage::CopySrc, "source"); !p.empty()) return invalid(p);
  if (auto p = copy_buffer_problem(destination, BufferUsage::CopyDst, "destination"); !p.empty()) return invalid(p);
  if (size % 4 != 0 || source_offset % 4 != 0 || destination_offset % 4 != 0)
    return invalid("buffer copies need sizes and offsets that are multiples of 4");
  // For example, 16 bytes at offset 8 in a 20-byte buffer need 24 bytes and are rejected. The same
  // buffer may be both source and destination, since run uses memmove.
  if (source_offset + size > source.size() || destination_offset + size > destination.size())
    return invalid(fmt::format("copy of {} bytes overruns buffer {} or {}", size, label_of(source.label()),
                               label_of(destination.label())));
  commands_.emplace_back(CopyBufferToBuffer{source, source_offset, destination, destination_offset, size});
}

// The pass keeps a raw pointer to this encoder, so the encoder must outlive every call on the
// pass.
ComputePass CommandEncoder::begin_compute_pass(std::string label) { return ComputePass(*this, std::move(label)); }

void ComputePass::set_bind_group(uint32_t index, std::shared_ptr<const BindGroup> group) {
  // A nonzero index records an error and leaves any group already set unchanged.
  if (index != 0) return encoder_->invalid("only bind group 0 is supported");
  bind_group_ = std::move(group);
}

void ComputePass::dispatch_workgroups(uint32_t x, uint32_t y, uint32_t z) {
  if (!pipeline_) return encoder_->invalid(fmt::format("compute pass {}: dispatch without a pipeline", label_of(label_)));
  if (!pipeline_->error.empty()) return encoder_->invalid(pipeline_->error);
  // A pipeline with no bind group layout may dispatch without a group; a group that is set anyway
  // is still checked and passed to the kernel.
  if (!pipeline_->layout.bind_group_layouts.empty() && !bind_group_)
    return encoder_->invalid(fmt::format("compute pass {}: dispatch without bind group 0", label_of(label_)));
  if (bind_group_) {
    if (!bind_group_->error.empty()) return encoder_->invalid(bind_group_->error);
    for (const auto& e : bind_group_->entries) {
      if (const auto* b = std::get_if<Buffer>(&e.resource)) {
        if (!b->error().empty()) return encoder_->invalid(b->error());
      } else if (const auto* v = std::get_if<TextureView>(&e.resource)) {
        if (!v->texture().error().empty()) return encoder_->invalid(v->texture().error());
      }
    }
  }
  encoder_->commands_.emplace_back(Dispatch{pipeline_, bind_group_, Dim3{x, y, z}});
}

// Consumes the encoder; with an error recorded, nothing it recorded is returned.
Result<CommandBuffer> CommandEncoder::finish() && {
  if (!error_.empty()) return fail(fmt::format("command encoder {}: {}", label_of(label_), error_));
  return CommandBuffer{std::move(label_), std::move(commands_)};
}

// ---- Queue ----

namespace {

// Pending counts as mapped as well as Mapped. Only buffers are checked, since textures have no map
// state.
const Buffer* first_mapped(const GpuCommand& cmd) {
  auto mapped = [](const Buffer& b) { return b.map_state() != MapState::Unmapped; };
  if (const auto* c = std::get_if<CopyTextureToBuffer>(&cmd)) {
    if (mapped(c->destination.buffer)) return &c->destination.buffer;
  } else if (const auto* c = std::get_if<CopyBufferToBuffer>(&cmd)) {
    if (mapped(c->source)) return &c->source;
    if (mapped(c->destination)) return &c->destination;
  } else if (const auto* d = std::get_if<Dispatch>(&cmd); d && d->bind_group) {
    for (const auto& e : d->bind_group->entries)
      if (const auto* b = std::get_if<Buffer>(&e.resource); b && mapped(*b)) return b;
  }
  return nullptr;
}

}  // namespace

// Every command is checked before any runs, so a rejected submission changes nothing; accepted
// commands then run in order before submit returns.
Result<void> Queue::submit(CommandBuffer buffer) {
  for (const auto& cmd : buffer.commands)
    if (const Buffer* b = first_mapped(cmd))
      return fail(fmt::format("submitting {}: buffer {} is mapped or has a map request pending",
                              label_of(buffer.label), label_of(b->label())));
  for (const auto& cmd : buffer.commands) std::visit([](const auto& c) { run(c); }, cmd);
  return {};
}

// Trusts the bounds checked while recording. Source rows are width * 4 bytes apart and destination
// rows bytes_per_row apart; for example, origin (2, 1) in a texture 10 wide starts at byte 1 * 40
// + 8 = 48.
void Queue::run(const CopyTextureToBuffer& c) {
  const auto texels = c.source.texture.texels();
  uint8_t* dst = c.destination.buffer.state_->bytes();
  const size_t tex_row = static_cast<size_t>(c.source.texture.width()) * 4;
  const size_t row_bytes = static_cast<size_t>(c.extent.x) * 4;
  for (uint32_t y = 0; y < c.extent.y; ++y) {
    const uint8_t* src = texels.data() + (c.source.origin_y + y) * tex_row + static_cast<size_t>(c.source.origin_x) * 4;
    std::memcpy(dst + c.destination.offset + static_cast<size_t>(y) * c.destination.bytes_per_row, src,
                row_bytes);
  }
}

void Queue::run(const CopyBufferToBuffer& c) {
  // A zero-byte copy returns before touching storage, whose base pointer is null for an empty
  // buffer.
  if (c.size == 0) return;
  std::memmove(c.destination.state_->bytes() + c.destination_offset, c.source.state_->bytes() + c.source_offset,
               c.size);
}

void Queue::run(const Dispatch& d) {
  const ShaderModule& m = *d.pipeline->module;
  Bindings bindings;
  if (d.bind_group) {
    uint32_t max_binding = 0;
    for (const auto& e : d.bind_group->entries) max_binding = std::max(max_binding, e.binding);
    // Slots are indexed by binding number, so gaps stay null: bindings 0 and 2 give three slots
    // with slot 1 empty.
    bindings.textures_.assign(max_binding + 1, nullptr);
    bindings.words_.assign(max_binding + 1, nullptr);
    bindings.word_counts_.assign(max_binding + 1, 0);
    for (const auto& e : d.bind_group->entries) {
      if (const auto* v = std::get_if<TextureView>(&e.resource)) {
        bindings.textures_[e.binding] = v;
      } else if (const auto* b = std::get_if<Buffer>(&e.resource)) {
        bindings.words_[e.binding] = b->state_->words.data();
        // Rounded down to whole words, so a 10-byte buffer shows 2 words although 3 are allocated.
        bindings.word_counts_[e.binding] = b->state_->desc.size / 4;
      }
    }
  }
  const Dim3 wg = m.workgroup_size;
  const Dim3 n = d.workgroups;
  // A zero in any dimension gives no workgroups, so the divisions below never see a zero n.x or
  // n.y.
  const size_t groups = static_cast<size_t>(n.x) * n.y * n.z;
  // Workgroups are independent; each runs its invocations in order on one worker.
  parallel_for(groups, [&](size_t g) {
    // Decodes the linear index with x fastest: for n = (4, 3, 2), g = 17 gives gx 1, gy 4 % 3 = 1
    // and gz 17 / 12 = 1, since 1 + 1 * 4 + 1 * 12 = 17.
    const uint32_t gx = static_cast<uint32_t>(g % n.x);
    const uint32_t gy = static_cast<uint32_t>((g / n.x) % n.y);
    const uint32_t gz = static_cast<uint32_t>(g / (static_cast<size_t>(n.x) * n.y));
    for (uint32_t lz = 0; lz < wg.z; ++lz)
      for (uint32_t ly = 0; ly < wg.y; ++ly)
        for (uint32_t lx = 0; lx < wg.x; ++lx)
          m.kernel(bindings, Dim3{gx * wg.x + lx, gy * wg.y + ly, gz * wg.z + lz});
  });
}

}  // namespace melvox::render::gpu
