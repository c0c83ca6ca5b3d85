/*
 * Tests a render device whose textures expose host texels and whose shader modules run a C++
 * function for each invocation. Objects are created from descriptors, and a command encoder
 * records copies or compute passes. `finish` validates the recording and returns commands or an
 * error, and the queue's `submit` runs them. Buffer mapping callbacks run only during `poll_wait`.
 * Invalid objects carry an error string, and recording with them fails at `finish` rather than at
 * creation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "render/device.hpp"

namespace melvox::render::gpu {
namespace {

Texture make_texture(Device& dev, uint32_t w, uint32_t h, uint32_t usage = TextureUsage::CopySrc) {
  TextureDescriptor d;
  d.label = "t";
  d.width = w;
  d.height = h;
  d.usage = usage;
  return dev.create_texture(d);
}

// The brace list fills label, size, usage and whether the buffer starts mapped.
Buffer make_buffer(Device& dev, uint64_t size, uint32_t usage, bool mapped = false) {
  return dev.create_buffer({"b", size, usage, mapped});
}

TEST(Device, TextureToBufferCopyKeepsPaddedRows) {
  Device dev;
  Texture tex = make_texture(dev, 3, 2);
  auto texels = tex.texels();
  // Texels are numbered 1 to 24, so bytes 1 to 12 form row 0 and 13 to 24 form row 1, four bytes
  // per texel.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i + 1);
  Buffer buf = make_buffer(dev, 2 * 256, BufferUsage::CopyDst | BufferUsage::MapRead);

  auto enc = dev.create_command_encoder("copy");
  // Rows land 256 bytes apart in the buffer, with no rows-per-image value.
  enc.copy_texture_to_buffer({tex}, {buf, 0, 256, std::nullopt}, {3, 2, 1});
  auto cmds = std::move(enc).finish();
  ASSERT_TRUE(cmds) << cmds.error().chain();
  ASSERT_TRUE(dev.queue().submit(std::move(*cmds)));

  bool called = false;
  // The callback does not run inside `map_async`, which the next two checks show.
  buf.map_async(MapMode::Read, [&](MapResult r) {
    EXPECT_TRUE(r);
    called = true;
  });
  EXPECT_FALSE(called) << "mapping completes only while waiting on the device";
  EXPECT_EQ(buf.map_state(), MapState::Pending);
  dev.poll_wait();
  ASSERT_TRUE(called);
  auto bytes = buf.mapped_range();
  ASSERT_EQ(bytes.size(), 512u);
  // Row 0 is read at offsets 0 to 11 and row 1 at 256 to 267.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(bytes[i], i + 1);
    EXPECT_EQ(bytes[256 + i], 12 + i + 1);
  }
  EXPECT_EQ(bytes[12], 0) << "padding is left alone";
  buf.unmap();
  EXPECT_EQ(buf.map_state(), MapState::Unmapped);
}

TEST(Device, CopyValidation) {
  Device dev;
  struct Case {
    const char* name;
    uint32_t tex_usage;
    uint32_t buf_usage;
    uint64_t buf_size;
    uint32_t bytes_per_row;
    uint32_t w, h;
  };
  const uint32_t ok_buf = BufferUsage::CopyDst | BufferUsage::MapRead;
  // Worked sizes for 65 texels at 4 bytes each, 260 per row. 260 is not a multiple of 256, and a
  // 256-byte row is shorter than 260. A 515-byte buffer is below the 512 + 260 = 772 that two rows
  // need.
  const Case cases[] = {
      {"unaligned row", TextureUsage::CopySrc, ok_buf, 4096, 4 * 65, 65, 2},
      {"row shorter than the texels", TextureUsage::CopySrc, ok_buf, 4096, 256, 65, 2},
      {"buffer too small", TextureUsage::CopySrc, ok_buf, 256 + 259, 512, 65, 2},
      {"texture not a copy source", TextureUsage::TextureBinding, ok_buf, 4096, 512, 65, 2},
      {"buffer not a copy destination", TextureUsage::CopySrc, BufferUsage::MapRead, 4096, 512, 65, 2},
  };
  for (const auto& c : cases) {
    Texture tex = make_texture(dev, c.w, c.h, c.tex_usage);
    Buffer buf = make_buffer(dev, c.buf_size, c.buf_usage);
    auto enc = dev.create_command_encoder("copy");
    enc.copy_texture_to_buffer({tex}, {buf, 0, c.bytes_per_row, std::nullopt}, {c.w, c.h, 1});
    EXPECT_FALSE(std::move(enc).finish()) << c.name;
  }
  // The exact minimum passes: last row need not be padded.
  Texture tex = make_texture(dev, 65, 2);
  Buffer buf = make_buffer(dev, 512 + 260, ok_buf);
  auto enc = dev.create_command_encoder("copy");
  enc.copy_texture_to_buffer({tex}, {buf, 0, 512, std::nullopt}, {65, 2, 1});
  EXPECT_TRUE(std::move(enc).finish());
}

TEST(Device, MappingErrorsArriveThroughTheCallback) {
  Device dev;
  // A buffer without MapRead cannot be mapped. The failure reaches the callback during `poll_wait`
  // and is not returned by the call.
  Buffer storage = make_buffer(dev, 16, BufferUsage::Storage | BufferUsage::CopySrc);
  std::optional<MapResult> got;
  storage.map_async(MapMode::Read, [&](MapResult r) { got = std::move(r); });
  EXPECT_FALSE(got);
  dev.poll_wait();
  ASSERT_TRUE(got);
  EXPECT_FALSE(*got);

  Buffer readable = make_buffer(dev, 16, BufferUsage::MapRead | BufferUsage::CopyDst);
  int ok = 0, failed = 0;
  // Two requests overlap on one buffer, and only one of them succeeds.
  readable.map_async(MapMode::Read, [&](MapResult r) { r ? ++ok : ++failed; });
  readable.map_async(MapMode::Read, [&](MapResult r) { r ? ++ok : ++failed; });
  dev.poll_wait();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(failed, 1);
}

TEST(Device, SubmitRejectsMappedBuffers) {
  Device dev;
  // A buffer mapped at creation passes recording and `finish`, but the submit is refused.
  Buffer src = make_buffer(dev, 16, BufferUsage::CopySrc, /*mapped=*/true);
  Buffer dst = make_buffer(dev, 16, BufferUsage::CopyDst | BufferUsage::MapRead);
  auto enc = dev.create_command_encoder("copy");
  enc.copy_buffer_to_buffer(src, 0, dst, 0, 16);
  auto cmds = std::move(enc).finish();
  ASSERT_TRUE(cmds);
  EXPECT_FALSE(dev.queue().submit(std::move(*cmds)));
}

TEST(Device, OversizedObjectsAreInvalidNotAllocated) {
  Device dev;
  Texture tex = make_texture(dev, 9000, 4);
  EXPECT_FALSE(tex.error().empty());
  EXPECT_TRUE(tex.texels().empty());
  Buffer buf = make_buffer(dev, uint64_t{1} << 40, BufferUsage::CopyDst | BufferUsage::MapRead);
  EXPECT_FALSE(buf.error().empty());
  auto enc = dev.create_command_encoder("copy");
  // The texture already carries an error, so the copy fails at `finish` even with a valid row
  // pitch: 9000 × 4 = 36000 rounded up to a multiple of 256 gives 36096.
  enc.copy_texture_to_buffer({tex}, {make_buffer(dev, 1 << 20, BufferUsage::CopyDst), 0, 36096, std::nullopt},
                             {9000, 4, 1});
  EXPECT_FALSE(std::move(enc).finish());
}

TEST(Device, DispatchRunsEveryInvocationOnce) {
  Device dev;
  const Dim3 groups{3, 2, 1};
  const Dim3 size{8, 4, 1};
  // Three by two groups of 8x4 invocations give a 24x8 grid of 192 global ids, indexed by id.y *
  // 24 + id.x.
  const uint32_t nx = groups.x * size.x, ny = groups.y * size.y;
  std::vector<std::atomic<int>> hits(nx * ny);
  auto module = dev.create_shader_module({"count", "main", size, [&](const Bindings&, Dim3 id) {
                                            hits[id.y * nx + id.x].fetch_add(1);
                                          }});
  auto pipeline = dev.create_compute_pipeline("p", dev.create_pipeline_layout("pl", {}), module, "main");
  auto enc = dev.create_command_encoder("dispatch");
  auto pass = enc.begin_compute_pass("pass");
  pass.set_pipeline(pipeline);
  pass.dispatch_workgroups(groups.x, groups.y, groups.z);
  pass.end();
  auto cmds = std::move(enc).finish();
  ASSERT_TRUE(cmds) << cmds.error().chain();
  ASSERT_TRUE(dev.queue().submit(std::move(*cmds)));
  // `submit` has already run every invocation when it returns, so the counts can be checked at
  // once.
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

// An unknown entry point, or a uniform buffer in a storage read-write slot, is accepted at
// creation and only fails when `finish` is called.
TEST(Device, WrongEntryPointOrBindingKindFailsAtRecording) {
  Device dev;
  auto module = dev.create_shader_module({"m", "main", {1, 1, 1}, [](const Bindings&, Dim3) {}});
  auto layout = dev.create_bind_group_layout("l", {{0, BindingKind::StorageBufferReadWrite}});
  auto pl = dev.create_pipeline_layout("pl", {layout});

  auto bad_entry = dev.create_compute_pipeline("p", pl, module, "other");
  auto good = dev.create_compute_pipeline("p", pl, module, "main");
  auto wrong_kind = dev.create_bind_group("g", layout, {{0, make_buffer(dev, 16, BufferUsage::Uniform)}});
  auto right_kind = dev.create_bind_group("g", layout, {{0, make_buffer(dev, 16, BufferUsage::Storage)}});

  auto record = [&](auto pipeline, auto group) {
    auto enc = dev.create_command_encoder("e");
    auto pass = enc.begin_compute_pass("pass");
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    pass.dispatch_workgroups(1, 1, 1);
    return static_cast<bool>(std::move(enc).finish());
  };
  EXPECT_FALSE(record(bad_entry, right_kind));
  EXPECT_FALSE(record(good, wrong_kind));
  EXPECT_TRUE(record(good, right_kind));
}

// The buffer outlives its device. Mapping it drops the callback unsent, which closes the channel
// with no value.
TEST(Device, ChannelClosesWhenTheRequestCanNeverComplete) {
  Buffer orphan;
  auto [tx, rx] = OneShot<MapResult>::make();
  {
    Device dev;
    orphan = make_buffer(dev, 16, BufferUsage::MapRead | BufferUsage::CopyDst);
  }
  orphan.map_async(MapMode::Read, [tx = std::move(tx)](MapResult r) mutable { tx.send(std::move(r)); });
  EXPECT_TRUE(rx.closed());
  EXPECT_FALSE(rx.has_value());

  // Waiting on a device that holds no request returns instead of blocking forever.
  Device other;
  auto [tx2, rx2] = OneShot<MapResult>::make();
  // With no request pending on the device, the wait returns and leaves the receiver empty.
  wait_on_device<MapResult>(other, rx2);
  EXPECT_FALSE(rx2.has_value());
}

}  // namespace
}  // namespace melvox::render::gpu
