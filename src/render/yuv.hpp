#pragma once
// RGBA to YUV420P on the device: a compute kernel reads the rendered texture and writes the
// three planes, so only 1.5 bytes per pixel are read back instead of 4.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/device.hpp"
#include "util/result.hpp"

namespace melvox::render {

// One YUV420P frame, planes without row padding: y is width * height bytes, u and v are
// (width / 2) * (height / 2) bytes each.
struct YuvPlanes {
  std::vector<uint8_t> y, u, v;
};

// Reads one mappable buffer back whole, waiting on the device for the mapping.
Result<std::vector<uint8_t>> read_back_plane(gpu::Device& device, const gpu::Buffer& buffer);

class YuvConverter {
 public:
  // Builds the converter for one texture view and size. The width must be a multiple of 8 and
  // the height even; the frame renderer declines other sizes before it gets here.
  static YuvConverter create(gpu::Device& device, const gpu::TextureView& view, uint32_t width, uint32_t height);

  // Converts what the texture holds now; the frame's rendering has been submitted before.
  Result<YuvPlanes> convert(gpu::Device& device, gpu::Queue& queue) const;

  // The same conversion, on the host, of the rows [first_row, first_row + rows) of tightly packed
  // RGBA texels into planes of this size; first_row and rows are even. The renderer runs it on
  // each strip as soon as the strip is drawn, while its pixels are still in the cache.
  void convert_rows(const uint8_t* texels, uint32_t first_row, uint32_t rows, YuvPlanes& planes) const;

  // Workgroups dispatched for a size: one invocation per 8 x 2 block, 8 x 8 invocations per group.
  static gpu::Dim3 workgroup_grid(uint32_t width, uint32_t height);

  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  const gpu::Buffer& y_plane() const { return y_plane_; }

 private:
  std::shared_ptr<const gpu::ComputePipeline> pipeline_;
  std::shared_ptr<const gpu::BindGroup> bind_group_;
  gpu::Buffer y_plane_, u_plane_, v_plane_;
  gpu::Buffer y_readback_, u_readback_, v_readback_;
  uint32_t width_ = 0, height_ = 0;
};

}  // namespace melvox::render
