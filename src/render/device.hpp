#pragma once
// A small software device standing in for the GPU API: textures and buffers in memory,
// command encoders with texture-to-buffer and buffer-to-buffer copies, compute passes whose
// kernels are C++ functions run over the workgroup grid, and asynchronous buffer mapping whose
// completion callbacks run while the device is waited on.
//
// Work submitted to the queue runs at submit time; only map requests are deferred, so code
// written against a real asynchronous device (map, then wait on the device) behaves the same.
// Validation follows the GPU API's rules where the renderer depends on them (row alignment of
// texture copies, buffer usages, mapped buffers in copies); a recorded validation error makes
// `CommandEncoder::finish` fail and nothing of that encoder runs.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "util/result.hpp"

namespace melvox::render::gpu {

// Bytes per row of a texture-to-buffer copy must be a multiple of this.
inline constexpr uint32_t kCopyBytesPerRowAlignment = 256;

struct Limits {
  uint32_t max_texture_dimension_2d = 8192;
  uint64_t max_buffer_size = uint64_t{1} << 28;
};

enum class TextureFormat { Rgba8Unorm };

namespace TextureUsage {
inline constexpr uint32_t CopySrc = 1u << 0;
inline constexpr uint32_t CopyDst = 1u << 1;
inline constexpr uint32_t TextureBinding = 1u << 2;
inline constexpr uint32_t StorageBinding = 1u << 3;
}  // namespace TextureUsage

namespace BufferUsage {
inline constexpr uint32_t MapRead = 1u << 0;
inline constexpr uint32_t MapWrite = 1u << 1;
inline constexpr uint32_t CopySrc = 1u << 2;
inline constexpr uint32_t CopyDst = 1u << 3;
inline constexpr uint32_t Uniform = 1u << 4;
inline constexpr uint32_t Storage = 1u << 5;
}  // namespace BufferUsage

struct TextureDescriptor {
  std::string label;
  uint32_t width = 0, height = 0, depth_or_array_layers = 1;
  uint32_t mip_level_count = 1;
  uint32_t sample_count = 1;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  uint32_t usage = 0;
  std::vector<TextureFormat> view_formats;
};

struct BufferDescriptor {
  std::string label;
  uint64_t size = 0;
  uint32_t usage = 0;
  bool mapped_at_creation = false;
};

struct TextureState;
struct BufferState;
struct PendingMaps;

// Shared handles, as the GPU API's objects are reference counted.
class Texture {
 public:
  Texture() = default;
  const std::string& label() const;
  uint32_t width() const;
  uint32_t height() const;
  TextureFormat format() const;
  uint32_t usage() const;
  // Empty when the texture is valid; otherwise why it is not.
  const std::string& error() const;
  // Texel bytes, rows of width * 4 bytes without padding (mip level 0, layer 0).
  std::span<uint8_t> texels() const;
  bool same_as(const Texture& other) const { return state_ == other.state_; }
  explicit operator bool() const { return state_ != nullptr; }

  class TextureView create_view() const;

 private:
  friend class Device;
  friend class TextureView;
  std::shared_ptr<TextureState> state_;
};

// A default view: the whole texture in its own format.
class TextureView {
 public:
  TextureView() = default;
  const Texture& texture() const { return texture_; }
  explicit operator bool() const { return static_cast<bool>(texture_); }

  // What a shader's textureLoad returns for an 8-bit unorm texel: each channel / 255.
  std::array<float, 4> load(uint32_t x, uint32_t y) const {
    const uint8_t* p = texel(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
  // The four bytes of a texel; consecutive texels of a row follow it.
  const uint8_t* texel(uint32_t x, uint32_t y) const { return texels_ + (static_cast<size_t>(y) * width_ + x) * 4; }

 private:
  friend class Texture;
  Texture texture_;
  const uint8_t* texels_ = nullptr;
  uint32_t width_ = 0;
};

enum class MapMode { Read, Write };
enum class MapState { Unmapped, Pending, Mapped };

// The outcome handed to a map request's completion callback: empty on success, else the
// device's text for the failed mapping.
using MapResult = Result<void>;
using MapCallback = std::move_only_function<void(MapResult)>;

class Buffer {
 public:
  Buffer() = default;
  const std::string& label() const;
  uint64_t size() const;
  uint32_t usage() const;
  const std::string& error() const;
  MapState map_state() const;

  // Requests the whole buffer to be mapped; the callback runs exactly once, from
  // `Device::poll`, with the outcome.
  void map_async(MapMode mode, MapCallback callback) const;
  // The mapped bytes; empty unless the buffer is mapped.
  std::span<const uint8_t> mapped_range() const;
  std::span<uint8_t> mapped_range_mut() const;
  void unmap() const;

  bool same_as(const Buffer& other) const { return state_ == other.state_; }
  explicit operator bool() const { return state_ != nullptr; }

 private:
  friend class Device;
  friend class CommandEncoder;
  friend class Queue;
  std::shared_ptr<BufferState> state_;
};

// ---- compute ----

enum class BindingKind { Texture2dFloat, UniformBuffer, StorageBufferReadWrite };

struct BindGroupLayoutEntry {
  uint32_t binding = 0;
  BindingKind kind = BindingKind::UniformBuffer;
};

struct BindGroupLayout {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

struct PipelineLayout {
  std::string label;
  std::vector<BindGroupLayout> bind_group_layouts;
};

using BindingResource = std::variant<TextureView, Buffer>;

struct BindGroupEntry {
  uint32_t binding = 0;
  BindingResource resource;
};

struct BindGroup {
  std::string label;
  std::vector<BindGroupEntry> entries;
  std::string error;  // set when the entries do not fit the layout
};

struct Dim3 {
  uint32_t x = 0, y = 0, z = 0;
};

// The resources of bind group 0 as a kernel sees them, indexed by binding number.
class Bindings {
 public:
  const TextureView& texture(uint32_t binding) const { return *textures_[binding]; }
  // A buffer binding viewed as 32-bit words, the shader's unit of storage addressing.
  uint32_t* words(uint32_t binding) const { return words_[binding]; }
  size_t word_count(uint32_t binding) const { return word_counts_[binding]; }

 private:
  friend class Queue;
  std::vector<const TextureView*> textures_;
  std::vector<uint32_t*> words_;
  std::vector<size_t> word_counts_;
};

// One invocation of a compute kernel: the bindings and its global invocation id.
using Kernel = std::function<void(const Bindings&, Dim3 global_id)>;

struct ShaderModule {
  std::string label;
  std::string entry_point;  // the one entry point the module provides
  Dim3 workgroup_size{1, 1, 1};
  Kernel kernel;
};

struct ComputePipeline {
  std::string label;
  PipelineLayout layout;
  std::shared_ptr<const ShaderModule> module;
  std::string error;  // set when the entry point is not the module's
};

// ---- commands ----

struct TexelCopyTextureInfo {
  Texture texture;
  uint32_t mip_level = 0;
  uint32_t origin_x = 0, origin_y = 0, origin_z = 0;
};

struct TexelCopyBufferInfo {
  Buffer buffer;
  uint64_t offset = 0;
  uint32_t bytes_per_row = 0;
  std::optional<uint32_t> rows_per_image;
};

struct CopyTextureToBuffer {
  TexelCopyTextureInfo source;
  TexelCopyBufferInfo destination;
  Dim3 extent;
};

struct CopyBufferToBuffer {
  Buffer source;
  uint64_t source_offset = 0;
  Buffer destination;
  uint64_t destination_offset = 0;
  uint64_t size = 0;
};

struct Dispatch {
  std::shared_ptr<const ComputePipeline> pipeline;
  std::shared_ptr<const BindGroup> bind_group;
  Dim3 workgroups;
};

using GpuCommand = std::variant<CopyTextureToBuffer, CopyBufferToBuffer, Dispatch>;

struct CommandBuffer {
  std::string label;
  std::vector<GpuCommand> commands;
};

class ComputePass;

class CommandEncoder {
 public:
  explicit CommandEncoder(std::string label) : label_(std::move(label)) {}

  void copy_texture_to_buffer(const TexelCopyTextureInfo& source, const TexelCopyBufferInfo& destination,
                              Dim3 extent);
  void copy_buffer_to_buffer(const Buffer& source, uint64_t source_offset, const Buffer& destination,
                             uint64_t destination_offset, uint64_t size);
  ComputePass begin_compute_pass(std::string label);

  // The recorded commands, or the first validation error met while recording.
  Result<CommandBuffer> finish() &&;

 private:
  friend class ComputePass;
  void invalid(std::string message);

  std::string label_;
  std::vector<GpuCommand> commands_;
  std::string error_;
};

class ComputePass {
 public:
  void set_pipeline(std::shared_ptr<const ComputePipeline> pipeline) { pipeline_ = std::move(pipeline); }
  void set_bind_group(uint32_t index, std::shared_ptr<const BindGroup> group);
  void dispatch_workgroups(uint32_t x, uint32_t y, uint32_t z);
  void end() {}

 private:
  friend class CommandEncoder;
  ComputePass(CommandEncoder& encoder, std::string label) : encoder_(&encoder), label_(std::move(label)) {}
  CommandEncoder* encoder_;
  std::string label_;
  std::shared_ptr<const ComputePipeline> pipeline_;
  std::shared_ptr<const BindGroup> bind_group_;
};

class Device;

class Queue {
 public:
  // Runs the command buffer's commands in order; compute dispatches spread their workgroups
  // over the thread pool. A buffer that is mapped cannot be used: such a submission is
  // rejected as a whole.
  Result<void> submit(CommandBuffer buffer);

 private:
  friend class Device;
  static void run(const CopyTextureToBuffer& c);
  static void run(const CopyBufferToBuffer& c);
  static void run(const Dispatch& d);
};

class Device {
 public:
  explicit Device(Limits limits = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const Limits& limits() const { return limits_; }
  Queue& queue() { return queue_; }

  // Creation never fails; an invalid descriptor gives an object that carries the reason, and
  // any use of it is a validation error.
  Texture create_texture(const TextureDescriptor& desc);
  Buffer create_buffer(const BufferDescriptor& desc);
  std::shared_ptr<const ShaderModule> create_shader_module(ShaderModule module);
  BindGroupLayout create_bind_group_layout(std::string label, std::vector<BindGroupLayoutEntry> entries);
  PipelineLayout create_pipeline_layout(std::string label, std::vector<BindGroupLayout> layouts);
  std::shared_ptr<const ComputePipeline> create_compute_pipeline(std::string label, PipelineLayout layout,
                                                                 std::shared_ptr<const ShaderModule> module,
                                                                 const std::string& entry_point);
  std::shared_ptr<const BindGroup> create_bind_group(std::string label, const BindGroupLayout& layout,
                                                     std::vector<BindGroupEntry> entries);
  CommandEncoder create_command_encoder(std::string label) { return CommandEncoder(std::move(label)); }

  // Blocks until all submitted work has completed and runs the callbacks of the map requests
  // made so far. Submitted work has completed already, so this only settles the mappings.
  void poll_wait();

  // Number of map requests waiting for `poll_wait`.
  size_t pending_maps() const;

 private:
  friend class Buffer;
  Limits limits_;
  Queue queue_;
  std::shared_ptr<PendingMaps> pending_;
};

// The GPU instance and the devices it has opened, as the vector renderer's device utility keeps them.
struct GpuContext {
  std::vector<std::unique_ptr<Device>> devices;

  // Opens a device usable without a presentation surface; answers its position in `devices`,
  // or nothing when no device is available.
  std::optional<size_t> device(Limits limits = {});
};

// A one-shot channel: one value from the sender to the receiver. The receiver sees the
// channel closed when the sender is dropped without sending.
template <class T>
class OneShot {
  struct Shared {
    std::optional<T> value;
    bool sender_gone = false;
  };

 public:
  class Sender {
   public:
    explicit Sender(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    Sender(Sender&&) = default;
    Sender& operator=(Sender&&) = default;
    ~Sender() {
      if (s_) s_->sender_gone = true;
    }
    void send(T v) {
      if (!s_) return;
      s_->value = std::move(v);
      s_->sender_gone = true;
      s_.reset();
    }

   private:
    std::shared_ptr<Shared> s_;
  };
  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    bool has_value() const { return s_->value.has_value(); }
    // No value arrived and none can arrive any more.
    bool closed() const { return !s_->value && s_->sender_gone; }
    std::optional<T> take() {
      auto v = std::move(s_->value);
      s_->value.reset();
      return v;
    }

   private:
    std::shared_ptr<Shared> s_;
  };

  static std::pair<Sender, Receiver> make() {
    auto s = std::make_shared<Shared>();
    return {Sender(s), Receiver(s)};
  }
};

// Looks into the channel and, while it is empty, waits on the device and looks again. Stops
// when the channel is closed or the device holds no map request that could still fill it.
template <class T>
void wait_on_device(Device& device, typename OneShot<T>::Receiver& rx) {
  while (!rx.has_value() && !rx.closed() && device.pending_maps() > 0) device.poll_wait();
}

}  // namespace melvox::render::gpu
