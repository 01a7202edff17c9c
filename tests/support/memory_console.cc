// The in-memory console: every os:: operation over a simulated screen buffer, handles, process
// records and version records, with a record of every call. Test-only; see
// tests/support/memory_console.h.
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/support/memory_console.h"

namespace {

// One screen position. The screen is a flat vector of these, stored row after row, so a width
// change means rebuilding the vector, as SetScreenSize does.
struct Cell {
  char character;
  WORD attribute;
};

// A closed handle keeps its entry, with closed set, so that its name and the bytes written to it
// can still be read afterwards. The field written joins the bytes of every write, while writes
// keeps them apart, one element per WriteFile call, empty ones included.
struct HandleEntry {
  std::string name;
  memcon::Kind kind;
  bool closed;
  // Tells a handle that was written to with zero bytes from one never written to; Account prints a
  // WRITTEN line for the first and none for the second.
  bool written_to;
  std::string written;
  std::vector<std::string> writes;
};

// A forced answer of GetConsoleCursorInfo for one handle, used before the handle's kind is looked
// at. With a false result the call fails and size goes unused.
struct CursorOverride {
  BOOL result;
  DWORD size;
};

// The outcome of one coming WriteFile. written is an upper limit on the bytes let through, and
// last_error 0 makes a short write that still returns TRUE.
struct WriteInjection {
  DWORD last_error;
  DWORD written;
};

// Contents behind a handle for reads at an offset. failing_at is an offset into the file: a read
// whose requested end lies beyond it fails as a whole.
struct FileEntry {
  std::string bytes;
  // Moved by SetFilePointerEx alone; ReadFile neither uses nor advances it.
  std::uint64_t place;
  std::uint64_t failing_at;
};

// Allocated on the heap because the entry's own address is the handle given out, so it must not
// move while the map of threads changes.
struct ThreadEntry {
  std::thread thread;
};

// Like a thread entry, its address is its handle. lock guards set, and changed is signalled
// whenever set becomes true.
struct EventEntry {
  std::mutex lock;
  std::condition_variable changed;
  bool manual_reset;
  bool set;
};

// A file's version numbers, together with the step of the version calls, if any, that is to fail
// for it.
struct VersionEntry {
  VS_FIXEDFILEINFO info;
  memcon::VersionFault fault;
};

// The fake handles are small distinct addresses that nothing ever dereferences.
HANDLE FakeHandle(std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

const HANDLE kStdInput = FakeHandle(0x10);
const HANDLE kStdOutput = FakeHandle(0x14);
const HANDLE kStdError = FakeHandle(0x18);
const HANDLE kConsoleInput = FakeHandle(0x1C);
// New handles count up from here in steps of 4, above the four fixed ones, so the two groups
// cannot collide.
constexpr std::uintptr_t kFirstNewHandle = 0x100;
// The one index TlsAlloc gives out. There is a single value behind it, shared by all threads
// rather than kept per thread.
constexpr DWORD kTlsIndex = 1;
constexpr DWORD kErrorInsufficientBuffer = 122;

// Layout of the version block that GetFileVersionInfoA hands out.
constexpr char kBlockMagic[4] = {'M', 'V', 'R', '1'};
// The magic takes bytes 0 to 3 and the root block flag byte 4; the fixed part begins here.
// FileVersionInfo and VerQueryValueA must agree on this layout.
constexpr std::size_t kFixedOffset = 16;
constexpr DWORD kBlockSize = kFixedOffset + sizeof(VS_FIXEDFILEINFO);

// All state that Reset restores sits in this one value, so that one assignment replaces it whole.
// Threads and events are kept elsewhere, as they can outlive a Reset.
struct Console {
  int width;
  int height;
  std::vector<Cell> cells;
  int cursor_x;
  int cursor_y;
  WORD attribute;
  CONSOLE_CURSOR_INFO cursor_info;
  DWORD output_mode;
  DWORD input_mode;

  std::map<HANDLE, HandleEntry> handles;
  std::uintptr_t next_handle;
  std::map<DWORD, HANDLE> std_results;
  HANDLE conin_result;
  std::map<HANDLE, CursorOverride> cursor_overrides;
  // One queue for the whole console, not one per handle: the next write to any open screen or file
  // handle takes the front entry.
  std::deque<WriteInjection> injections;
  std::map<HANDLE, std::deque<memcon::ReadStep>> inputs;
  std::map<HANDLE, FileEntry> files;
  int processors;
  int threads_created;

  UINT error_mode;
  DWORD last_error;
  std::string command_line;
  STARTUPINFOA startup;
  PHANDLER_ROUTINE ctrl_handler;
  bool fail_tls;
  bool fail_global;
  bool tls_allocated;
  bool tls_freed;
  LPVOID tls_value;
  int live_blocks;

  std::string module_path;
  std::map<std::string, VersionEntry> versions;

  std::vector<std::string> calls;
};

// The fresh state of Reset; also in force before a test's first call.
Console FreshConsole() {
  // Value-initialised, so whatever is not set below starts at zero, false, null or empty: the
  // cursor at (0,0), the last error, the failure switches, the startup record and the counters.
  Console console = {};
  console.width = 80;
  console.height = 25;
  console.attribute = 7;
  // The count must equal width times height as set above, since At computes its index from the
  // width without a bounds check.
  console.cells.assign(80 * 25, Cell{' ', 7});
  console.cursor_info = {25, TRUE};
  console.output_mode = 0x7;
  console.input_mode = 0x1F7;
  console.processors = 4;
  console.handles[kStdInput] = {"in", memcon::Kind::kKeyboard, false, false, {}, {}};
  console.handles[kStdOutput] = {"out", memcon::Kind::kScreen, false, false, {}, {}};
  console.handles[kStdError] = {"err", memcon::Kind::kScreen, false, false, {}, {}};
  console.handles[kConsoleInput] = {"conin", memcon::Kind::kKeyboard, false, false, {}, {}};
  console.next_handle = kFirstNewHandle;
  console.std_results = {{STD_INPUT_HANDLE, kStdInput},
                         {STD_OUTPUT_HANDLE, kStdOutput},
                         {STD_ERROR_HANDLE, kStdError}};
  console.conin_result = kConsoleInput;
  console.command_line = "tavrix";
  console.module_path = "C:\\Tools\\Tavrix.exe";
  console.versions[console.module_path] = {memcon::FixedInfo(1, 0, 1, 2),
                                           memcon::VersionFault::kNone};
  return console;
}

// Must stay below the handle constants: objects in one source file are initialised in the order
// they are defined, and FreshConsole uses those constants as map keys.
Console console = FreshConsole();

// The buffer holds the prefix, the 16 digits of a 64-bit value and the NUL, 19 characters in all.
std::string Hex(std::uintmax_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%jX", value);
  return text;
}

std::string Number(std::intmax_t value) { return std::to_string(value); }

// Gives a word rather than the address, so that recorded calls read the same from run to run.
std::string Pointer(const void* pointer) { return pointer == nullptr ? "null" : "block"; }

std::string Coord(COORD c) { return "(" + Number(c.X) + "," + Number(c.Y) + ")"; }

std::string Rect(const SMALL_RECT* r) {
  if (r == nullptr) return "null";
  return "[" + Number(r->Left) + "," + Number(r->Top) + "," + Number(r->Right) + "," +
         Number(r->Bottom) + "]";
}

std::string Text(LPCSTR text) { return text == nullptr ? "null" : std::string(text); }

// Worker threads record their calls too.
std::mutex record_lock;

// The name must hold no parenthesis: CallNames cuts each record at the first one, and CallsNamed
// matches up to and including it. The lock keeps simultaneous appends from corrupting the vector.
void Record(const std::string& name, const std::string& args) {
  std::lock_guard<std::mutex> hold(record_lock);
  console.calls.push_back(name + "(" + args + ")");
}

// The live entry behind a handle, or null for an unknown or closed one.
HandleEntry* Entry(HANDLE handle) {
  // Map entries stay where they are when others are added, so the returned pointer remains good
  // until Reset replaces the map.
  auto found = console.handles.find(handle);
  if (found == console.handles.end() || found->second.closed) return nullptr;
  return &found->second;
}

bool IsKind(HANDLE handle, memcon::Kind kind) {
  HandleEntry* entry = Entry(handle);
  return entry != nullptr && entry->kind == kind;
}

// Fails the way Windows does for a handle that cannot do what was asked.
BOOL Fail(DWORD error) {
  // The FALSE returned is also zero, which lets functions that return a count, such as
  // GetModuleFileNameW, fail through here too.
  console.last_error = error;
  return FALSE;
}

// Row by row, with no bounds check: at width 80, (5,2) is cell 2 * 80 + 5 = 165. Callers must have
// checked Inside or keep to the screen by their loop limits.
Cell& At(int x, int y) { return console.cells[static_cast<std::size_t>(y * console.width + x)]; }

bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < console.width && y < console.height; }

// Moves every row up by one and blanks the last row in the console's attribute.
void ScrollUpOne() {
  // The ranges overlap, which std::move allows here because the destination begins before the
  // source.
  std::move(console.cells.begin() + console.width, console.cells.end(), console.cells.begin());
  std::fill(console.cells.end() - console.width, console.cells.end(), Cell{' ', console.attribute});
}

void NewLine() {
  console.cursor_x = 0;
  // On a 25-row screen a new line from row 23 goes to row 24, while one from row 24 scrolls and
  // leaves the cursor on row 24.
  if (console.cursor_y + 1 < console.height) {
    ++console.cursor_y;
  } else {
    ScrollUpOne();
  }
}

// Shows bytes written to a console screen handle, as processed output with wrap at the edge.
void ShowOnScreen(const char* bytes, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    char c = bytes[i];
    if (c == '\r') {
      console.cursor_x = 0;
    } else if (c == '\n') {
      NewLine();
    } else {
      At(console.cursor_x, console.cursor_y) = Cell{c, console.attribute};
      // Wraps at once, not at the next character, so cursor_x stays below the width as At needs.
      // Eighty characters from column 0 of an 80-column screen leave the cursor at column 0 of the
      // next row, and filling the bottom right cell scrolls.
      if (++console.cursor_x == console.width) NewLine();
    }
  }
}

std::string Trimmed(std::string row) {
  // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace

namespace memcon {

HANDLE StdInput() { return kStdInput; }
HANDLE StdOutput() { return kStdOutput; }
HANDLE StdError() { return kStdError; }
HANDLE ConsoleInput() { return kConsoleInput; }

// Handle numbering starts again as well, so the next NewHandle is h1 with the same value as
// before. Running threads are neither stopped nor joined.
void Reset() { console = FreshConsole(); }

HANDLE NewHandle(Kind kind) {
  HANDLE handle = FakeHandle(console.next_handle);
  // Names follow creation order: the handle 0x104 gives (0x104 - 0x100) / 4 + 1, hence h2.
  std::string name = "h" + Number((console.next_handle - kFirstNewHandle) / 4 + 1);
  console.next_handle += 4;
  console.handles[handle] = {name, kind, false, false, {}, {}};
  return handle;
}

// Looks in the map directly, so it also reaches a closed handle; an unknown one is ignored.
void SetKind(HANDLE handle, Kind kind) {
  auto found = console.handles.find(handle);
  if (found != console.handles.end()) found->second.kind = kind;
}

// False for a handle that was never made, as well as for an open one.
bool IsClosed(HANDLE handle) {
  auto found = console.handles.find(handle);
  return found != console.handles.end() && found->second.closed;
}

void SetStdHandleResult(DWORD which, HANDLE result) { console.std_results[which] = result; }

void SetConinResult(HANDLE result) { console.conin_result = result; }

// A closed handle keeps its name, so calls made on it after the close are still recorded readably.
// The null and invalid values are tested first and never looked up.
std::string HandleName(HANDLE handle) {
  if (handle == nullptr) return "null";
  if (handle == INVALID_HANDLE_VALUE) return "invalid";
  auto found = console.handles.find(handle);
  if (found != console.handles.end()) return found->second.name;
  return Hex(reinterpret_cast<std::uintptr_t>(handle));
}

// Drops the old contents, and takes the cursor home so that it lies within the new size. Both
// dimensions must be at least 1 for later screen writes to have a cell to go to.
void SetScreenSize(int width, int height) {
  console.width = width;
  console.height = height;
  console.cells.assign(static_cast<std::size_t>(width * height), Cell{' ', console.attribute});
  console.cursor_x = 0;
  console.cursor_y = 0;
}

// Takes the position unchecked, and the next screen write indexes the cells with it, so it must
// lie on the screen. SetConsoleCursorPosition tests Inside before coming here.
void SetCursor(int x, int y) {
  console.cursor_x = x;
  console.cursor_y = y;
}

void SetConsoleAttribute(WORD attribute) { console.attribute = attribute; }

void Fill(char character, WORD attribute) {
  std::fill(console.cells.begin(), console.cells.end(), Cell{character, attribute});
}

void PutText(int x, int y, const std::string& text, WORD attribute) {
  // Characters off the screen are skipped but still advance x, so text put at x = -2 shows from
  // its third character. Nothing wraps, and the cursor stays where it is.
  for (char c : text) {
    if (Inside(x, y)) At(x, y) = Cell{c, attribute};
    ++x;
  }
}

int Width() { return console.width; }
int Height() { return console.height; }

COORD Cursor() {
  return COORD{static_cast<SHORT>(console.cursor_x), static_cast<SHORT>(console.cursor_y)};
}

// The row number is not checked and must lie on the screen. Trailing blanks are kept, so the
// result is as long as the screen is wide.
std::string Row(int y) {
  std::string row;
  for (int x = 0; x < console.width; ++x) row += At(x, y).character;
  return row;
}

char Character(int x, int y) { return At(x, y).character; }
WORD Attribute(int x, int y) { return At(x, y).attribute; }

// Screen handles share one output mode and keyboard handles one input mode, so a mode set through
// one handle shows through the others of its kind. File, closed and unknown handles give 0.
DWORD ConsoleMode(HANDLE handle) {
  HandleEntry* entry = Entry(handle);
  if (entry == nullptr || entry->kind == Kind::kFile) return 0;
  return entry->kind == Kind::kScreen ? console.output_mode : console.input_mode;
}

void SetConsoleModeValue(HANDLE handle, DWORD mode) {
  HandleEntry* entry = Entry(handle);
  if (entry == nullptr || entry->kind == Kind::kFile) return;
  (entry->kind == Kind::kScreen ? console.output_mode : console.input_mode) = mode;
}

CONSOLE_CURSOR_INFO CursorInfo() { return console.cursor_info; }

// Skips the 1 to 100 limit that SetConsoleCursorInfo enforces, so a test can start from a size
// that call would refuse.
void SetCursorInfo(DWORD size, BOOL visible) { console.cursor_info = {size, visible}; }

void OverrideCursorInfo(HANDLE handle, BOOL result, DWORD size) {
  console.cursor_overrides[handle] = {result, size};
}

std::string Written(HANDLE handle) {
  auto found = console.handles.find(handle);
  return found == console.handles.end() ? std::string() : found->second.written;
}

std::vector<std::string> Writes(HANDLE handle) {
  auto found = console.handles.find(handle);
  return found == console.handles.end() ? std::vector<std::string>() : found->second.writes;
}

// Entries queue up, and each is used by one write, in the order they were injected.
void InjectWrite(DWORD last_error, DWORD written) {
  console.injections.push_back({last_error, written});
}

UINT ErrorMode() { return console.error_mode; }

// Replaces whatever steps the handle still had rather than adding to them.
void ScriptInput(HANDLE handle, std::vector<ReadStep> steps) {
  console.inputs[handle].assign(steps.begin(), steps.end());
}

std::size_t InputStepsLeft(HANDLE handle) {
  auto found = console.inputs.find(handle);
  return found == console.inputs.end() ? 0 : found->second.size();
}

// Going through c_str() ends the stored line at the first NUL, as for any reader of a C string.
void SetCommandLine(const std::string& line) { console.command_line = line.c_str(); }

// Leaves cb alone, because GetStartupInfoA hands the caller's own cb back.
void SetStartupInfo(DWORD flags, HANDLE input, HANDLE output, HANDLE error) {
  console.startup.dwFlags = flags;
  console.startup.hStdInput = input;
  console.startup.hStdOutput = output;
  console.startup.hStdError = error;
}

PHANDLER_ROUTINE InstalledCtrlHandler() { return console.ctrl_handler; }

// Both switches stay on until Reset: every later allocation of that sort fails, not just the next.
void FailTlsAlloc() { console.fail_tls = true; }
void FailGlobalAlloc() { console.fail_global = true; }
int LiveGlobalBlocks() { return console.live_blocks; }
bool TlsIndexFreed() { return console.tls_freed; }

void SetModulePath(const std::string& path) { console.module_path = path; }

// Replaces an earlier record of the same file. The version calls look a name up by exact bytes, so
// letter case and the form of the path matter.
void SetVersionRecord(const std::string& file, const VS_FIXEDFILEINFO& info, VersionFault fault) {
  console.versions[file] = {info, fault};
}

void RemoveVersionRecord(const std::string& file) { console.versions.erase(file); }

VS_FIXEDFILEINFO FixedInfo(WORD major, WORD minor, WORD build, WORD revision) {
  VS_FIXEDFILEINFO info = {};
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = VS_FFI_STRUCVERSION;
  info.dwFileVersionMS = static_cast<DWORD>(major) << 16 | minor;
  info.dwFileVersionLS = static_cast<DWORD>(build) << 16 | revision;
  info.dwProductVersionMS = info.dwFileVersionMS;
  info.dwProductVersionLS = info.dwFileVersionLS;
  info.dwFileOS = VOS__WINDOWS32;
  info.dwFileType = VFT_APP;
  return info;
}

const std::vector<std::string>& Calls() { return console.calls; }

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const std::string& call : console.calls) names.push_back(call.substr(0, call.find('(')));
  return names;
}

std::vector<std::string> CallsNamed(const std::string& name) {
  std::vector<std::string> matching;
  for (const std::string& call : console.calls) {
    // Comparing the parenthesis too keeps a name from matching longer ones: GetFileVersionInfo
    // does not find calls of GetFileVersionInfoSizeA.
    if (call.compare(0, name.size() + 1, name + "(") == 0) matching.push_back(call);
  }
  return matching;
}

void ClearCalls() { console.calls.clear(); }

// Spaces, percent signs, control bytes and bytes above 126 become a percent sign and two hex
// digits, so the result never breaks a line or a field of the account: "a b" gives a%20b. Because
// the percent sign is escaped too, the text can be turned back exactly.
std::string Escape(const std::string& bytes) {
  std::string escaped;
  for (unsigned char c : bytes) {
    if (c >= 33 && c <= 126 && c != '%') {
      escaped += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the NUL. This suffices because c is unsigned; a
      // negative char would print as eight digits.
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      escaped += code;
    }
  }
  return escaped;
}

// Builds text that can be compared between runs: the call names in order, each call in full, the
// bytes written per handle, the rows that are not blank, then the cursor.
std::string Account() {
  std::string account = "ORDER";
  for (const std::string& name : CallNames()) account += " " + name;
  account += "\n";
  for (const std::string& call : console.calls) account += "CALL " + call + "\n";
  // The map goes by handle value, so the fixed handles come first and new ones follow in the order
  // they were made. Closed handles are listed too.
  for (const auto& [handle, entry] : console.handles) {
    if (entry.written_to) account += "WRITTEN " + entry.name + " " + Escape(entry.written) + "\n";
  }
  for (int y = 0; y < console.height; ++y) {
    std::string row = Trimmed(Row(y));
    if (!row.empty()) account += "ROW " + Number(y) + " " + Escape(row) + "\n";
  }
  account += "CURSOR " + Number(console.cursor_x) + " " + Number(console.cursor_y) + "\n";
  return account;
}

}  // namespace memcon

namespace {

// The threads and events made, by their handles; what Reset leaves of them is freed on close.
std::mutex objects_lock;
// Destroying a std::thread that is still joinable ends the process, so an entry has to be joined
// before it is freed; CloseObject sees to that.
std::map<HANDLE, std::unique_ptr<ThreadEntry>> threads;
std::map<HANDLE, std::unique_ptr<EventEntry>> events;

// The lock covers the lookup alone, and the pointer is used after it is released. An event must
// therefore not be closed while another thread is still setting it or waiting on it.
EventEntry* EventOf(HANDLE handle) {
  std::lock_guard<std::mutex> hold(objects_lock);
  auto found = events.find(handle);
  return found == events.end() ? nullptr : found->second.get();
}

// Frees a thread (joined first) or an event; false for any other handle.
bool CloseObject(HANDLE handle) {
  std::unique_ptr<ThreadEntry> thread;
  std::unique_ptr<EventEntry> event;
  {
    std::lock_guard<std::mutex> hold(objects_lock);
    if (auto found = threads.find(handle); found != threads.end()) {
      // Takes ownership out of the map under the lock, and leaves the join until the lock is
      // released. A worker may need objects_lock itself, to set an event for instance, and joining
      // it with the lock held would then never end.
      thread = std::move(found->second);
      threads.erase(found);
    } else if (auto made = events.find(handle); made != events.end()) {
      event = std::move(made->second);
      events.erase(made);
    } else {
      return false;
    }
  }
  if (thread && thread->thread.joinable()) thread->thread.join();
  return true;
}

}  // namespace

namespace os {

// Points into the stored line, so the pointer holds only until SetCommandLine or Reset changes it.
LPSTR GetCommandLineA() {
  Record("GetCommandLineA", "");
  return console.command_line.data();
}

HANDLE GetStdHandle(DWORD which) {
  // The standard handle numbers are small negative values held in an unsigned type; the cast
  // records -11 rather than 4294967285.
  Record("GetStdHandle", Number(static_cast<std::int32_t>(which)));
  auto found = console.std_results.find(which);
  if (found == console.std_results.end()) {
    console.last_error = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  return found->second;
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPVOID security, DWORD disposition,
                   DWORD flags, HANDLE template_file) {
  Record("CreateFileA", Text(name) + "," + Hex(access) + "," + Hex(share) + "," +
                            Pointer(security) + "," + Number(disposition) + "," + Hex(flags) + "," +
                            memcon::HandleName(template_file));
  // CONIN$, in exactly these capitals, is the one name that opens; the other arguments are
  // recorded but decide nothing.
  if (name == nullptr || std::strcmp(name, "CONIN$") != 0) {
    console.last_error = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  if (console.conin_result == INVALID_HANDLE_VALUE) console.last_error = ERROR_ACCESS_DENIED;
  return console.conin_result;
}

BOOL CloseHandle(HANDLE handle) {
  // Thread and event handles are dealt with first and leave no record of the close; only the
  // handles named in the console do. Closing a thread waits for it to finish.
  if (CloseObject(handle)) return TRUE;
  Record("CloseHandle", memcon::HandleName(handle));
  HandleEntry* entry = Entry(handle);
  if (entry == nullptr) return Fail(ERROR_INVALID_HANDLE);
  entry->closed = true;
  return TRUE;
}

void GetStartupInfoA(STARTUPINFOA* info) {
  Record("GetStartupInfoA", "cb=" + Number(info->cb) + ",flags=" + Hex(info->dwFlags));
  // The assignment below overwrites the whole structure, so the caller's cb is saved first and put
  // back after it.
  DWORD cb = info->cb;
  *info = console.startup;
  info->cb = cb;
}

BOOL GetConsoleMode(HANDLE handle, DWORD* mode) {
  Record("GetConsoleMode", memcon::HandleName(handle));
  HandleEntry* entry = Entry(handle);
  if (entry == nullptr || entry->kind == memcon::Kind::kFile) return Fail(ERROR_INVALID_HANDLE);
  *mode = memcon::ConsoleMode(handle);
  return TRUE;
}

BOOL SetConsoleMode(HANDLE handle, DWORD mode) {
  Record("SetConsoleMode", memcon::HandleName(handle) + "," + Hex(mode));
  HandleEntry* entry = Entry(handle);
  if (entry == nullptr || entry->kind == memcon::Kind::kFile) return Fail(ERROR_INVALID_HANDLE);
  memcon::SetConsoleModeValue(handle, mode);
  return TRUE;
}

BOOL GetConsoleCursorInfo(HANDLE handle, CONSOLE_CURSOR_INFO* info) {
  Record("GetConsoleCursorInfo", memcon::HandleName(handle));
  // An override applies even to a closed or file handle, as it is looked up before the kind is
  // tested. Only this query sees it; SetConsoleCursorInfo does not.
  auto forced = console.cursor_overrides.find(handle);
  if (forced != console.cursor_overrides.end()) {
    if (!forced->second.result) return Fail(ERROR_INVALID_HANDLE);
    *info = {forced->second.size, TRUE};
    return TRUE;
  }
  if (!IsKind(handle, memcon::Kind::kScreen)) return Fail(ERROR_INVALID_HANDLE);
  *info = console.cursor_info;
  return TRUE;
}

BOOL SetConsoleCursorInfo(HANDLE handle, const CONSOLE_CURSOR_INFO* info) {
  Record("SetConsoleCursorInfo",
         memcon::HandleName(handle) + "," + Number(info->dwSize) + "," + Number(info->bVisible));
  if (!IsKind(handle, memcon::Kind::kScreen)) return Fail(ERROR_INVALID_HANDLE);
  // A size out of range is refused before anything is stored, so the former cursor settings stay
  // in force.
  if (info->dwSize < 1 || info->dwSize > 100) return Fail(ERROR_INVALID_PARAMETER);
  console.cursor_info = *info;
  return TRUE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  Record("GetConsoleScreenBufferInfo", memcon::HandleName(handle));
  if (!IsKind(handle, memcon::Kind::kScreen)) return Fail(ERROR_INVALID_HANDLE);
  SHORT width = static_cast<SHORT>(console.width);
  SHORT height = static_cast<SHORT>(console.height);
  info->dwSize = {width, height};
  info->dwCursorPosition = memcon::Cursor();
  info->wAttributes = console.attribute;
  // The window is the entire buffer and its edges are inclusive: 80 by 25 gives right 79 and
  // bottom 24.
  info->srWindow = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  info->dwMaximumWindowSize = {width, height};
  return TRUE;
}

BOOL WriteConsoleOutputA(HANDLE handle, const CHAR_INFO* cells, COORD size, COORD origin,
                         SMALL_RECT* region) {
  Record("WriteConsoleOutputA", memcon::HandleName(handle) + "," + Number(size.X) + "x" +
                                    Number(size.Y) + "," + Coord(origin) + "," + Rect(region));
  if (!IsKind(handle, memcon::Kind::kScreen)) return Fail(ERROR_INVALID_HANDLE);
  if (cells == nullptr || region == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // The region is clipped to the screen; each target cell takes the source cell at the same
  // offset from the origin, as far as the source buffer reaches.
  SMALL_RECT done = {static_cast<SHORT>(std::max<int>(region->Left, 0)),
                     static_cast<SHORT>(std::max<int>(region->Top, 0)),
                     static_cast<SHORT>(std::min<int>(region->Right, console.width - 1)),
                     static_cast<SHORT>(std::min<int>(region->Bottom, console.height - 1))};
  // The source may end before the region does. With Left 10, Right 20, a source 5 wide and origin
  // 2, three columns remain, so the last one written is 10 + 3 - 1 = 12.
  int right = std::min<int>(done.Right, region->Left + (size.X - origin.X) - 1);
  int bottom = std::min<int>(done.Bottom, region->Top + (size.Y - origin.Y) - 1);
  for (int y = done.Top; y <= bottom; ++y) {
    for (int x = done.Left; x <= right; ++x) {
      // Offsets count from the region as asked for, not as clipped, so cells cut off on the left
      // or top are passed over in the source too: with Left -2, screen column 0 takes the source
      // column origin.X + 2.
      const CHAR_INFO& source =
          cells[(origin.Y + y - region->Top) * size.X + (origin.X + x - region->Left)];
      At(x, y) = Cell{source.Char.AsciiChar, source.Attributes};
    }
  }
  // The caller gets back the rectangle actually written, narrowed by both the screen and the
  // source. If nothing was written, right is less than left or bottom less than top.
  done.Right = static_cast<SHORT>(right);
  done.Bottom = static_cast<SHORT>(bottom);
  *region = done;
  return TRUE;
}

BOOL ScrollConsoleScreenBufferA(HANDLE handle, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                                COORD destination, const CHAR_INFO* fill) {
  Record("ScrollConsoleScreenBufferA",
         memcon::HandleName(handle) + "," + Rect(scroll) + "," + Rect(clip) + "," +
             Coord(destination) + "," +
             (fill == nullptr ? std::string("null")
                              : Number(static_cast<unsigned char>(fill->Char.AsciiChar)) + "/" +
                                    Hex(fill->Attributes)));
  if (!IsKind(handle, memcon::Kind::kScreen)) return Fail(ERROR_INVALID_HANDLE);
  if (scroll == nullptr || fill == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Without a clip rectangle the whole screen is open to change.
  SMALL_RECT limit = clip != nullptr ? *clip
                                     : SMALL_RECT{0, 0, static_cast<SHORT>(console.width - 1),
                                                  static_cast<SHORT>(console.height - 1)};
  auto in_clip = [&](int x, int y) {
    return Inside(x, y) && x >= limit.Left && x <= limit.Right && y >= limit.Top &&
           y <= limit.Bottom;
  };
  // Vacate the source in the fill cell, then put the saved source at the destination.
  const std::vector<Cell> saved = console.cells;
  Cell fill_cell{fill->Char.AsciiChar, fill->Attributes};
  for (int y = scroll->Top; y <= scroll->Bottom; ++y) {
    for (int x = scroll->Left; x <= scroll->Right; ++x) {
      if (in_clip(x, y)) At(x, y) = fill_cell;
    }
  }
  // Reads from the saved copy, since the fill has already blanked the source and the two
  // rectangles may overlap. Moving rows 1 to 24 up to row 0 thus leaves the old row 1 in row 0 and
  // the fill in row 24.
  for (int y = scroll->Top; y <= scroll->Bottom; ++y) {
    for (int x = scroll->Left; x <= scroll->Right; ++x) {
      int to_x = destination.X + (x - scroll->Left);
      int to_y = destination.Y + (y - scroll->Top);
      // The source needs only to be on the screen, as there is no saved cell beyond it; the clip
      // limits what is changed, not what is read.
      if (Inside(x, y) && in_clip(to_x, to_y)) {
        At(to_x, to_y) = saved[static_cast<std::size_t>(y * console.width + x)];
      }
    }
  }
  return TRUE;
}

BOOL SetConsoleCursorPosition(HANDLE handle, COORD position) {
  Record("SetConsoleCursorPosition", memcon::HandleName(handle) + "," + Coord(position));
  if (!IsKind(handle, memcon::Kind::kScreen)) return Fail(ERROR_INVALID_HANDLE);
  if (!Inside(position.X, position.Y)) return Fail(ERROR_INVALID_PARAMETER);
  memcon::SetCursor(position.X, position.Y);
  return TRUE;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, DWORD* read, LPVOID overlapped) {
  Record("ReadFile", memcon::HandleName(handle) + "," + Number(count) + "," +
                         (overlapped != nullptr ? "at" : Pointer(overlapped)));
  // Zeroed before any test, so a failed read and one at the end of the input both report no bytes.
  if (read != nullptr) *read = 0;
  if (overlapped != nullptr) {
    auto found = console.files.find(handle);
    if (found == console.files.end()) return Fail(ERROR_INVALID_PARAMETER);
    const FileEntry& file = found->second;
    const OVERLAPPED& place = *static_cast<const OVERLAPPED*>(overlapped);
    // The high half is widened to 64 bits before the shift: OffsetHigh 1 with Offset 5 is
    // 4294967301.
    const std::uint64_t offset = std::uint64_t{place.OffsetHigh} << 32 | place.Offset;
    // Judged by the bytes asked for, not those available: with failing_at 100, a read of 20 at
    // offset 90 fails without giving a byte, while a read of 10 there goes through.
    if (offset + count > file.failing_at) return Fail(ERROR_READ_FAULT);
    // A read from the end or beyond succeeds with no bytes, and the test also keeps the
    // subtraction from wrapping. One that crosses the end gives what is left.
    const std::size_t given =
        offset >= file.bytes.size() ? 0 : std::min<std::size_t>(count, file.bytes.size() - offset);
    if (given != 0) std::memcpy(buffer, file.bytes.data() + offset, given);
    if (read != nullptr) *read = static_cast<DWORD>(given);
    return TRUE;
  }
  HandleEntry* entry = Entry(handle);
  if (entry == nullptr || entry->kind == memcon::Kind::kScreen) return Fail(ERROR_INVALID_HANDLE);
  std::deque<memcon::ReadStep>& steps = console.inputs[handle];
  // A script that has run out reads as the end of the input: success with no bytes.
  if (steps.empty()) return TRUE;
  memcon::ReadStep& step = steps.front();
  // An error step is used up by the one read that fails with it, and the next read goes on with
  // the step behind it.
  if (step.last_error != 0) {
    DWORD error = step.last_error;
    steps.pop_front();
    return Fail(error);
  }
  DWORD given = static_cast<DWORD>(std::min<std::size_t>(count, step.bytes.size()));
  std::memcpy(buffer, step.bytes.data(), given);
  // A step larger than the buffer is spread over several reads: "hello" read with a count of 2
  // gives "he" and leaves "llo". One read never joins two steps.
  step.bytes.erase(0, given);
  if (step.bytes.empty()) steps.pop_front();
  if (read != nullptr) *read = given;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID bytes, DWORD count, DWORD* written, LPVOID overlapped) {
  Record("WriteFile", memcon::HandleName(handle) + "," + Number(count) + "," + Pointer(overlapped));
  DWORD through = count;
  DWORD error = 0;
  HandleEntry* entry = Entry(handle);
  // A bad handle fails before the queue is looked at, so the injection waits for the next write
  // that could work.
  if (entry == nullptr || entry->kind == memcon::Kind::kKeyboard) {
    through = 0;
    error = ERROR_INVALID_HANDLE;
  } else if (!console.injections.empty()) {
    WriteInjection injection = console.injections.front();
    console.injections.pop_front();
    // The limit never raises the count. The bytes let through are kept and shown below even when
    // the call then fails, as in a write that breaks off partway.
    through = std::min(count, injection.written);
    error = injection.last_error;
  }
  if (written != nullptr) *written = through;
  if (entry != nullptr) {
    const char* text = static_cast<const char*>(bytes);
    entry->written_to = true;
    entry->written.append(text, through);
    entry->writes.emplace_back(text, through);
    if (entry->kind == memcon::Kind::kScreen) ShowOnScreen(text, through);
  }
  if (error != 0) return Fail(error);
  return TRUE;
}

UINT SetErrorMode(UINT mode) {
  Record("SetErrorMode", Hex(mode));
  UINT previous = console.error_mode;
  console.error_mode = mode;
  return previous;
}

void SetLastError(DWORD code) {
  Record("SetLastError", Number(code));
  console.last_error = code;
}

// Recording a call does not touch last_error, so asking for it changes nothing and may be
// repeated.
DWORD GetLastError() {
  Record("GetLastError", "");
  return console.last_error;
}

// Each byte of the module path becomes one wide character; a path that does not fit is cut to
// size - 1 characters and the NUL, and the result is then the buffer's size, as on Windows.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  Record("GetModuleFileNameW", Pointer(module) + "," + Number(size));
  // Tested first because size - 1 below would wrap around for zero, and there is no room even for
  // the NUL.
  if (size == 0) return Fail(kErrorInsufficientBuffer);
  std::size_t length = console.module_path.size();
  // For a path of 19 characters, a size of 20 copies it all and returns 19; a size of 19 copies 18
  // and also returns 19. A caller tells the two apart by comparing the result with the size it
  // passed.
  DWORD copied = static_cast<DWORD>(std::min<std::size_t>(length, size - 1));
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a different
  // wide character.
  for (DWORD i = 0; i < copied; ++i) buffer[i] = static_cast<unsigned char>(console.module_path[i]);
  buffer[copied] = 0;
  if (copied < length) {
    console.last_error = kErrorInsufficientBuffer;
    return size;
  }
  return copied;
}

namespace {

// Serves both the narrow and the wide call; the first argument is the name to record. A record
// with a fault still reports its size here, as faults show only in the later calls.
DWORD FileVersionInfoSize(const char* call, const char* name, DWORD* handle) {
  Record(call, Text(name));
  if (handle != nullptr) *handle = 0;
  if (name == nullptr || console.versions.count(name) == 0) {
    console.last_error = ERROR_FILE_NOT_FOUND;
    return 0;
  }
  return kBlockSize;
}

BOOL FileVersionInfo(const char* call, const char* name, DWORD handle, DWORD size, LPVOID data) {
  Record(call, Text(name) + "," + Number(handle) + "," + Number(size));
  if (name == nullptr || console.versions.count(name) == 0) return Fail(ERROR_FILE_NOT_FOUND);
  const VersionEntry& entry = console.versions.at(name);
  // This fault is tested before the buffer, so it is reported even when the buffer is null or too
  // small.
  if (entry.fault == memcon::VersionFault::kInfoFails) return Fail(ERROR_ACCESS_DENIED);
  if (data == nullptr || size < kBlockSize) return Fail(kErrorInsufficientBuffer);
  // The block: magic, whether it has a root block, then the fixed part at its offset.
  char block[kBlockSize] = {};
  // The block is put together locally and copied at the end, so the caller's buffer is written
  // only on success and bytes not set are zero.
  std::memcpy(block, kBlockMagic, sizeof kBlockMagic);
  block[4] = entry.fault == memcon::VersionFault::kNoRootBlock ? 0 : 1;
  std::memcpy(block + kFixedOffset, &entry.info, sizeof entry.info);
  std::memcpy(data, block, kBlockSize);
  return TRUE;
}

// A wide name as the bytes of its characters; a character beyond one byte names no file here.
std::string Narrow(LPCWSTR name) {
  std::string bytes;
  for (; name != nullptr && *name != 0; ++name) {
    bytes.push_back(*name > 0xFF ? '\x01' : static_cast<char>(*name));
  }
  return bytes;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR name, DWORD* handle) {
  return FileVersionInfoSize("GetFileVersionInfoSizeA", name, handle);
}

BOOL GetFileVersionInfoA(LPCSTR name, DWORD handle, DWORD size, LPVOID data) {
  return FileVersionInfo("GetFileVersionInfoA", name, handle, size, data);
}

DWORD GetFileVersionInfoSizeW(LPCWSTR name, DWORD* handle) {
  // The string Narrow returns is a temporary that lives until the whole call expression ends, so
  // the pointer holds throughout the call. It must not be kept longer.
  return FileVersionInfoSize("GetFileVersionInfoSizeW",
                             name == nullptr ? nullptr : Narrow(name).c_str(), handle);
}

BOOL GetFileVersionInfoW(LPCWSTR name, DWORD handle, DWORD size, LPVOID data) {
  return FileVersionInfo("GetFileVersionInfoW", name == nullptr ? nullptr : Narrow(name).c_str(),
                         handle, size, data);
}

// Answers for the root block alone, written as a single backslash. The pointer it gives lies
// inside the caller's block and is good only as long as that block. Failures leave the last error
// as it was.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length) {
  Record("VerQueryValueA",
         Text(sub_block) + "," + (length == nullptr ? std::string("null") : Number(*length)));
  const char* bytes = static_cast<const char*>(block);
  if (bytes == nullptr || std::memcmp(bytes, kBlockMagic, sizeof kBlockMagic) != 0) return FALSE;
  if (sub_block == nullptr || std::strcmp(sub_block, "\\") != 0 || bytes[4] == 0) return FALSE;
  *buffer = const_cast<char*>(bytes + kFixedOffset);
  *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  Record("SetConsoleCtrlHandler",
         (handler == nullptr ? "null" : "fn") + std::string(",") + Number(add));
  if (add) console.ctrl_handler = handler;
  return TRUE;
}

DWORD TlsAlloc() {
  Record("TlsAlloc", "");
  if (console.fail_tls) {
    console.last_error = ERROR_NOT_ENOUGH_MEMORY;
    return TLS_OUT_OF_INDEXES;
  }
  // A new index starts with a null value, whatever an earlier one held.
  console.tls_allocated = true;
  console.tls_freed = false;
  console.tls_value = nullptr;
  return kTlsIndex;
}

LPVOID TlsGetValue(DWORD index) {
  Record("TlsGetValue", Number(index));
  if (index != kTlsIndex || !console.tls_allocated) {
    console.last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  // Success clears the last error, as on Windows, so that a stored null can be told from a
  // failure. Code that needs an earlier error must fetch it before this call.
  console.last_error = 0;
  return console.tls_value;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  Record("TlsSetValue", Number(index) + "," + Pointer(value));
  if (index != kTlsIndex || !console.tls_allocated) return Fail(ERROR_INVALID_PARAMETER);
  console.tls_value = value;
  return TRUE;
}

BOOL TlsFree(DWORD index) {
  Record("TlsFree", Number(index));
  // Freeing twice fails, as do reads and writes of the value after the free.
  if (index != kTlsIndex || !console.tls_allocated) return Fail(ERROR_INVALID_PARAMETER);
  console.tls_allocated = false;
  console.tls_freed = true;
  return TRUE;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  Record("GlobalAlloc", Hex(flags) + "," + Number(static_cast<std::intmax_t>(bytes)));
  if (console.fail_global) {
    console.last_error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // A request for zero bytes still gets a block, so null means failure alone. The memory is zeroed
  // whatever the flags say.
  void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (block != nullptr) ++console.live_blocks;
  return block;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  Record("GlobalFree", Pointer(memory));
  if (memory != nullptr) {
    std::free(memory);
    // Taken down only for a real block, so LiveGlobalBlocks returns to 0 once every allocation has
    // been freed.
    --console.live_blocks;
  }
  return nullptr;
}

HRESULT CoInitialize(LPVOID reserved) {
  Record("CoInitialize", Pointer(reserved));
  return 0;
}

void CoUninitialize() { Record("CoUninitialize", ""); }

void ExitProcess(UINT status) {
  Record("ExitProcess", Number(status));
  // The account is taken after the call above was recorded, so ExitProcess is its last call.
  std::string account = memcon::Account() + "EXIT " + Number(status) + "\n";
  // _exit runs no destructors and flushes no streams, so both streams are flushed by hand. It also
  // means that threads still running are not torn down. The system keeps just the low 8 bits of
  // the status; the EXIT line has it in full.
  std::fflush(stdout);
  std::fputs(account.c_str(), stderr);
  std::fflush(stderr);
  _exit(static_cast<int>(status));
}

}  // namespace os

namespace memcon {

// Having contents is also what makes GetFileType call a file handle a disk file rather than a
// pipe.
void SetFileContents(HANDLE handle, const std::string& bytes, std::uint64_t place,
                     std::uint64_t failing_at) {
  console.files[handle] = {bytes, place, failing_at};
}

std::uint64_t FilePlace(HANDLE handle) {
  auto found = console.files.find(handle);
  return found == console.files.end() ? 0 : found->second.place;
}

void SetProcessors(int count) { console.processors = count; }

int ThreadsCreated() { return console.threads_created; }

}  // namespace memcon

namespace os {

DWORD GetFileType(HANDLE handle) {
  Record("GetFileType", memcon::HandleName(handle));
  HandleEntry* entry = Entry(handle);
  if (entry == nullptr) {
    Fail(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  if (entry->kind != memcon::Kind::kFile) return FILE_TYPE_CHAR;
  // Scripted input alone leaves a file handle a pipe; only SetFileContents puts it in files.
  return console.files.count(handle) != 0 ? FILE_TYPE_DISK : FILE_TYPE_PIPE;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  Record("GetFileSizeEx", memcon::HandleName(handle));
  auto found = console.files.find(handle);
  if (found == console.files.end()) return Fail(ERROR_INVALID_FUNCTION);
  size->QuadPart = static_cast<LONGLONG>(found->second.bytes.size());
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* place, DWORD method) {
  Record("SetFilePointerEx",
         memcon::HandleName(handle) + "," + Number(distance.QuadPart) + "," + Number(method));
  auto found = console.files.find(handle);
  if (found == console.files.end()) return Fail(ERROR_INVALID_FUNCTION);
  FileEntry& file = found->second;
  // A negative distance works through unsigned wrap-around: from place 10, a distance of -4 gives
  // 6.
  file.place =
      static_cast<std::uint64_t>(distance.QuadPart) + (method == FILE_BEGIN ? 0 : file.place);
  if (place != nullptr) place->QuadPart = static_cast<LONGLONG>(file.place);
  return TRUE;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD, DWORD* id) {
  Record("CreateThread", "");
  auto entry = std::make_unique<ThreadEntry>();
  // Taken before the entry moves into the map; moving the unique_ptr leaves the entry, and so the
  // handle, at the same address.
  HANDLE handle = entry.get();
  entry->thread = std::thread([start, parameter] { start(parameter); });
  if (id != nullptr) *id = 0;
  std::lock_guard<std::mutex> hold(objects_lock);
  ++console.threads_created;
  threads[handle] = std::move(entry);
  return handle;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initially_set, LPCSTR) {
  auto entry = std::make_unique<EventEntry>();
  entry->manual_reset = manual_reset != FALSE;
  entry->set = initially_set != FALSE;
  HANDLE handle = entry.get();
  std::lock_guard<std::mutex> hold(objects_lock);
  events[handle] = std::move(entry);
  return handle;
}

BOOL SetEvent(HANDLE handle) {
  EventEntry* event = EventOf(handle);
  if (event == nullptr) return Fail(ERROR_INVALID_HANDLE);
  // set changes under the lock, so a waiter cannot miss it between testing set and going to sleep.
  // With nobody waiting, the event stays set for the next wait; setting an automatic one twice
  // before that still releases one wait only.
  std::lock_guard<std::mutex> hold(event->lock);
  event->set = true;
  if (event->manual_reset) {
    event->changed.notify_all();
  } else {
    event->changed.notify_one();
  }
  return TRUE;
}

// The timeout is not used: a wait on an event lasts until it is set, and one on a thread until it
// finishes.
DWORD WaitForSingleObject(HANDLE handle, DWORD) {
  if (EventEntry* event = EventOf(handle)) {
    std::unique_lock<std::mutex> hold(event->lock);
    // Returns at once if the event is already set, and goes back to sleep on a wake-up without
    // cause.
    event->changed.wait(hold, [event] { return event->set; });
    // Still under the lock, so exactly one waiter takes the signal of an automatic event.
    if (!event->manual_reset) event->set = false;
    return WAIT_OBJECT_0;
  }
  std::unique_lock<std::mutex> hold(objects_lock);
  auto found = threads.find(handle);
  if (found == threads.end()) {
    hold.unlock();
    Fail(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  ThreadEntry* thread = found->second.get();
  // Released before the join for the same reason as in CloseObject: the worker may need this lock
  // to finish.
  hold.unlock();
  // The first wait joins the thread and later ones return at once. The entry stays until
  // CloseHandle, so the handle can be waited on again.
  if (thread->thread.joinable()) thread->thread.join();
  return WAIT_OBJECT_0;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }

// One bit for each processor: a count of 4 gives (1 << 4) - 1 = 15. The count must be less than
// the number of bits in the mask for the shift to be defined.
BOOL GetProcessAffinityMask(HANDLE, PDWORD_PTR process_mask, PDWORD_PTR system_mask) {
  Record("GetProcessAffinityMask", "");
  *process_mask = (DWORD_PTR{1} << console.processors) - 1;
  *system_mask = *process_mask;
  return TRUE;
}

}  // namespace os
