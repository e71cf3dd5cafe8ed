#pragma once
// Memory for the parts of a long command line. Each part is kept (the replay journal
// holds the line), so each is memory never touched before, and every page of it is
// faulted in on first write: in pages of 4 KiB, a fault for every 4 KiB of the line, each
// dear on a virtual machine (measured: bench/results/paint_and_load_stages.txt). A buffer
// of huge pages, where the kernel gives them for the asking (transparent huge pages in
// "madvise" mode), takes one fault per 2 MiB.

#include <cstddef>
#include <memory>

namespace lumora {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// At least `bytes` bytes, not initialised, freed when the last holder lets go. From
// kHugePageBytes on, aligned to huge pages and a multiple of them, asked to be backed by
// huge pages (a hint the kernel may not take: the memory works the same either way).
std::shared_ptr<char> fresh_part_buffer(std::size_t bytes);

}  // namespace lumora
