/*
 * Gives each part buffer its own deleter. Below one huge page it is a plain array; otherwise it is
 * an anonymous mapping, trimmed to huge-page alignment and unmapped when the last holder lets go.
 */
#include "part_buffer.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace lumora {

std::shared_ptr<char> fresh_part_buffer(std::size_t bytes) {
    if (bytes < kHugePageBytes) return std::shared_ptr<char>(new char[bytes], std::default_delete<char[]>());
    // Rounded up to whole huge pages, so 3 MiB becomes 4 MiB.
    const std::size_t size = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    // Mapped one huge page larger than needed, then cut to the aligned span within.
    void* mapped = ::mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* const first = static_cast<char*>(mapped);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(first) % kHugePageBytes;
    // Trimmed at both ends: a mapping that starts 0.5 MiB past a boundary loses 1.5 MiB in front
    // and 0.5 MiB behind.
    const std::size_t head = misalignment == 0 ? 0 : kHugePageBytes - misalignment;
    char* const start = first + head;
    if (head > 0) ::munmap(first, head);
    ::munmap(start + size, kHugePageBytes - head);
    ::madvise(start, size, MADV_HUGEPAGE);
    return std::shared_ptr<char>(start, [size](char* buffer) { ::munmap(buffer, size); });
}

}  // namespace lumora
