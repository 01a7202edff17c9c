#include "flow/file_list.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/numeric_mode.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "flow/list_lines.h"
#include "platform/platform.h"

namespace tavrix {

namespace {

// The units in flight: a thread converts a unit into the entry of a ring of kEntriesPerThread
// entries a thread, which waits there to be written in the list's order; a thread takes the next
// unit once its entry is free. An entry's block takes twice a unit's input, more than a unit's
// output but where its lines are much shorter than their output (one-digit numbers to dotted
// addresses, at most four times the input), for which it grows.
// Each thread holds its read of a unit and at most a line of kLongestListLine that a read cuts.
constexpr unsigned kEntriesPerThread = 4;
constexpr std::size_t kFirstLineRest = 256;
constexpr unsigned kMostThreads = 32;

struct Worker;

// A unit's output: converted into `bytes`, then written once `done`.
struct Entry {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity;
  std::size_t size;
  bool list_ends;  // the list ends with this unit: the file ended early, or a read failed
  std::atomic<bool> done;
  std::atomic<Worker*> waiter;  // the thread that waits for the entry to be written
};

struct FileList;

// One thread, its unit's lines and its read.
struct Worker {
  FileList* list;
  HANDLE thread;
  HANDLE room;  // set when the entry that it waits for may have become free
  ListLines lines;
  std::unique_ptr<char[]> input;
  std::size_t input_size;
};

// The run: the file's bytes [start, end) cut into units; the threads and the ring of entries; the
// next unit to take, the unit whose output is written next (by the one thread that writes), and
// whether the run stopped (a failed write, or a unit that ended the list).
struct FileList {
  std::size_t unit;
  std::uint64_t start;
  std::uint64_t end;
  std::uint64_t units;
  unsigned threads;
  std::unique_ptr<Worker[]> workers;
  std::unique_ptr<Entry[]> entries;
  std::uint64_t entry_count;
  HANDLE started;  // set once every thread started, or the run stopped
  std::atomic<std::uint64_t> next_unit;
  std::atomic<std::uint64_t> turn;
  std::atomic<bool> writing;
  std::atomic<bool> stopped;
};

// Wakes the thread that waits for the entry, if one does.
void WakeWaiter(Entry& entry) {
  if (Worker* waiter = entry.waiter.exchange(nullptr)) os::SetEvent(waiter->room);
}

// Wakes every thread that waits, to see that the run stopped.
void WakeAll(FileList& list) {
  for (std::uint64_t i = 0; i < list.entry_count; ++i) WakeWaiter(list.entries[i]);
}

// Writes the units in turn while they are done, by one thread at a time: whichever finishes a
// unit and finds no other writing. A unit done just as the writer gave up is seen by its own
// thread, which tries again. Every write is in the list's order.
void WriteInTurn(FileList& list) {
  while (!list.writing.exchange(true)) {
    for (;;) {
      const std::uint64_t turn = list.turn.load();
      if (list.stopped.load() || turn >= list.units) break;
      Entry& entry = list.entries[turn % list.entry_count];
      if (!entry.done.load()) break;
      const bool written = StdoutBlock(entry.bytes.get(), entry.size);
      const bool stops = !written || entry.list_ends;
      entry.done.store(false);
      if (stops) list.stopped.store(true);
      list.turn.store(turn + 1);
      if (stops) {
        WakeAll(list);
      } else {
        WakeWaiter(entry);
      }
    }
    list.writing.store(false);
    const std::uint64_t turn = list.turn.load();
    if (list.stopped.load() || turn >= list.units ||
        !list.entries[turn % list.entry_count].done.load()) {
      return;
    }
  }
}

// The worker's block is full in the middle of a unit: a block twice as large, the lines kept.
bool GrowOutput(ListLines& lines) {
  const std::size_t size = 2 * lines.output_size;
  std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(size);
  std::memcpy(larger.get(), lines.output.get(), lines.pending);
  lines.output = std::move(larger);
  lines.output_size = size;
  return true;
}

// Reads at most `most` bytes at `offset` into the worker's input; 0 at the file's end or after a
// failed read.
std::size_t ReadPiece(Worker& worker, std::uint64_t offset, std::uint64_t most) {
  return StdinReadAt(offset, worker.input.get(),
                     static_cast<std::size_t>(std::min<std::uint64_t>(most, worker.input_size)));
}

// Converts the lines that start in unit `unit` into the worker's block; gives whether the file
// ended early or a read failed, so that the list ends with this unit. The unit is read from the
// byte before it on, so that the line that starts in the unit before, up to its LF, is passed over;
// then the last line that starts in the unit is read on to its LF.
bool ConvertUnit(Worker& worker, std::uint64_t unit) {
  // The block grows rather than being handed on, so no conversion fails.
  FileList& list = *worker.list;
  ListLines& lines = worker.lines;
  const std::uint64_t begin = list.start + unit * list.unit;
  const std::uint64_t stop = std::min(begin + list.unit, list.end);
  bool short_read = false;
  bool written = true;
  bool first_line_found = unit == 0;
  for (std::uint64_t at = unit == 0 ? begin : begin - 1; written && at < stop;) {
    std::size_t got = ReadPiece(worker, at, stop - at);
    if (got == 0) {
      short_read = true;
      break;
    }
    const char* piece = worker.input.get();
    at += got;
    if (!first_line_found) {
      const char* lf = static_cast<const char*>(std::memchr(piece, '\n', got));
      if (lf == nullptr) continue;
      first_line_found = true;
      got -= static_cast<std::size_t>(lf + 1 - piece);
      piece = lf + 1;
    }
    written = PutListBytes(lines, piece, piece + got);
  }
  // The rest of the last line, in a short read first: most lines end soon.
  std::uint64_t at = stop;
  for (std::uint64_t most = kFirstLineRest; written && !short_read && first_line_found &&
                                            (!lines.cut.empty() || lines.overlong) && at < list.end;
       most = worker.input_size) {
    const std::size_t got = ReadPiece(worker, at, std::min(most, list.end - at));
    if (got == 0) {
      short_read = true;
      break;
    }
    const char* const piece = worker.input.get();
    const char* lf = static_cast<const char*>(std::memchr(piece, '\n', got));
    const char* const piece_end = lf != nullptr ? lf + 1 : piece + got;
    written = PutListBytes(lines, piece, piece_end);
    at += static_cast<std::size_t>(piece_end - piece);
    if (lf != nullptr) break;
  }
  // A line that the file's end cut is the list's last, unless a failed read cut it.
  const bool at_end = short_read || at >= list.end;
  if (written && first_line_found && at_end && !StdinFailed()) PutUnendedLine(lines);
  lines.cut.clear();
  lines.overlong = false;
  return short_read;
}

// Takes the units one after the other while the run goes on, each once its entry is free.
DWORD WINAPI RunWorker(LPVOID record) {
  Worker& worker = *static_cast<Worker*>(record);
  FileList& list = *worker.list;
  LoadNumericMode();  // a thread's x87 control word is its own
  os::WaitForSingleObject(list.started, INFINITE);
  for (;;) {
    const std::uint64_t unit = list.next_unit.fetch_add(1);
    if (unit >= list.units) break;
    // The entry is free once the unit that it held before is written.
    Entry& entry = list.entries[unit % list.entry_count];
    for (;;) {
      if (list.stopped.load()) return 0;
      if (unit < list.turn.load() + list.entry_count) break;
      entry.waiter.store(&worker);
      if (list.stopped.load() || unit < list.turn.load() + list.entry_count) {
        entry.waiter.store(nullptr);
        continue;
      }
      os::WaitForSingleObject(worker.room, INFINITE);
    }
    worker.lines.output.swap(entry.bytes);
    worker.lines.output_size = entry.capacity;
    worker.lines.pending = 0;
    entry.list_ends = ConvertUnit(worker, unit);
    entry.size = worker.lines.pending;
    entry.capacity = worker.lines.output_size;
    worker.lines.output.swap(entry.bytes);
    entry.done.store(true);
    WriteInTurn(list);
  }
  return 0;
}

// The processors that the process may run on.
unsigned Processors() {
  DWORD_PTR mask = 0;
  DWORD_PTR system = 0;
  if (!os::GetProcessAffinityMask(os::GetCurrentProcess(), &mask, &system)) return 1;
  unsigned count = 0;
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
}

}  // namespace

bool RunFileList(const ModeRow& mode, OutputForm form, ListOutcome* outcome, std::size_t unit) {
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  if (!OpenStdinFile(&start, &size)) return false;
  const std::uint64_t units = (size + unit - 1) / unit;
  const unsigned processors = units < 2 ? 1 : std::min(Processors(), kMostThreads);
  if (processors < 2) {
    CloseStdinFile(start);
    return false;
  }
  FileList list;
  list.unit = unit;
  list.start = start;
  list.end = start + size;
  list.units = units;
  list.threads = static_cast<unsigned>(std::min<std::uint64_t>(processors, units));
  list.workers = std::make_unique<Worker[]>(list.threads);
  list.entry_count = std::uint64_t{kEntriesPerThread} * list.threads;
  list.entries = std::make_unique<Entry[]>(list.entry_count);
  list.started = os::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  list.next_unit.store(0);
  list.turn.store(0);
  list.writing.store(false);
  list.stopped.store(false);
  for (std::uint64_t i = 0; i < list.entry_count; ++i) {
    Entry& entry = list.entries[i];
    entry.capacity = 2 * unit + kListOutputRoom;
    entry.bytes = std::make_unique_for_overwrite<char[]>(entry.capacity);
    entry.size = 0;
    entry.list_ends = false;
    entry.done.store(false);
    entry.waiter.store(nullptr);
  }
  bool ready = list.started != nullptr;
  for (unsigned i = 0; i < list.threads; ++i) {
    Worker& worker = list.workers[i];
    worker.list = &list;
    worker.thread = nullptr;
    worker.room = os::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (worker.room == nullptr) ready = false;
    StartListLines(worker.lines, mode, form, kListOutputRoom, GrowOutput, &worker);
    worker.input_size = unit + 1;
    worker.input = std::make_unique_for_overwrite<char[]>(worker.input_size);
  }
  // Every thread starts, or none runs: nothing is taken before the last one has started.
  for (unsigned i = 0; ready && i < list.threads; ++i) {
    Worker& worker = list.workers[i];
    worker.thread = os::CreateThread(nullptr, 0, RunWorker, &worker, 0, nullptr);
    if (worker.thread == nullptr) ready = false;
  }
  if (!ready) list.stopped.store(true);
  if (list.started != nullptr) os::SetEvent(list.started);
  *outcome = {true, false};
  for (unsigned i = 0; i < list.threads; ++i) {
    Worker& worker = list.workers[i];
    if (worker.thread != nullptr) {
      os::WaitForSingleObject(worker.thread, INFINITE);
      os::CloseHandle(worker.thread);
    }
    if (worker.lines.invalid) outcome->all_valid = false;
    if (worker.lines.disagreed) outcome->disagreed = true;
    if (worker.room != nullptr) os::CloseHandle(worker.room);
  }
  if (list.started != nullptr) os::CloseHandle(list.started);
  CloseStdinFile(ready ? list.end : start);
  return ready;
}

}  // namespace tavrix
