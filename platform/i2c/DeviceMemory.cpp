#include "platform/i2c/DeviceMemory.h"

#include <algorithm>

#include "platform/i2c/I2cProtocol.h"

namespace platform {

namespace {

constexpr std::uint32_t Alignment = 16;

bool Inside(DeviceAddress address, std::size_t bytes, DeviceAddress start, std::uint64_t size) {
  if (address < start) return false;
  const std::uint64_t offset = address - start;
  return offset <= size && bytes <= size - offset;
}

}  // namespace

DeviceMemory& DeviceMemory::Instance() {
  static DeviceMemory memory;
  return memory;
}

DeviceMemory::DeviceMemory() : pool_(new std::uint32_t[PoolSize / 4]()) {}

DeviceAddress DeviceMemory::Allocate(std::size_t bytes) {
  if (bytes == 0 || bytes > PoolSize) return 0;
  const auto size = static_cast<std::uint32_t>((bytes + Alignment - 1) / Alignment * Alignment);
  std::lock_guard lock(mutex_);
  // First fit between the live buffers.
  DeviceAddress candidate = PoolBase;
  for (const auto& [start, buffer] : buffers_) {
    if (start - candidate >= size) break;
    candidate = start + buffer.size;
  }
  if (candidate - PoolBase + std::uint64_t{size} > PoolSize) return 0;
  buffers_.emplace(candidate, Buffer{size, nextSerial_++});
  std::byte* host = reinterpret_cast<std::byte*>(pool_.get()) + (candidate - PoolBase);
  std::fill(host, host + size, std::byte{0});
  return candidate;
}

void DeviceMemory::Free(DeviceAddress address) {
  std::lock_guard lock(mutex_);
  buffers_.erase(address);
}

void* DeviceMemory::Map(DeviceAddress address, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  return MapLocked(address, bytes);
}

void* DeviceMemory::MapLocked(DeviceAddress address, std::size_t bytes, std::uint64_t* serial) {
  if (samples_ && Inside(address, bytes, SampleMemoryBase, SAMPLE_MEMORY_SIZE)) {
    if (serial) *serial = samplesSerial_;
    return reinterpret_cast<std::byte*>(samples_.get()) + (address - SampleMemoryBase);
  }
  if (!Inside(address, bytes, PoolBase, PoolSize)) return nullptr;
  auto it = buffers_.upper_bound(address);
  if (it == buffers_.begin()) return nullptr;
  --it;
  if (!Inside(address, bytes, it->first, it->second.size)) return nullptr;
  if (serial) *serial = it->second.serial;
  return reinterpret_cast<std::byte*>(pool_.get()) + (address - PoolBase);
}

DeviceAddress DeviceMemory::MapSampleMemory() {
  std::lock_guard lock(mutex_);
  if (!samples_) {
    samples_.reset(new std::uint32_t[SAMPLE_MEMORY_SIZE / 4]());
    samplesSerial_ = nextSerial_++;
  }
  return SampleMemoryBase;
}

void DeviceMemory::UnmapSampleMemory() {
  std::lock_guard lock(mutex_);
  samples_.reset();
}

bool DeviceMemory::SampleMemoryMapped() {
  std::lock_guard lock(mutex_);
  return samples_ != nullptr;
}

std::size_t DeviceMemory::PoolBufferCount() {
  std::lock_guard lock(mutex_);
  return buffers_.size();
}

}  // namespace platform
