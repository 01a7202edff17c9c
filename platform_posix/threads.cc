// The POSIX provider of threads and events: a thread over pthreads that keeps the interrupt and
// quit signals blocked, so that they reach the main thread, which acts on them; an event over a
// mutex and a condition. Their handles are the objects' addresses, known in a set of their own.
#include "platform_posix/threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <mutex>
#include <set>

namespace {

struct Thread {
  pthread_t id;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
  bool joined;
};

struct Event {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
  bool manual_reset;
  bool set;
};

// The live objects, each once, as a thread's or an event's.
std::mutex objects_lock;
std::set<Thread*> threads;
std::set<Event*> events;

Thread* ThreadOf(HANDLE handle) {
  std::lock_guard<std::mutex> hold(objects_lock);
  auto found = threads.find(static_cast<Thread*>(handle));
  return found == threads.end() ? nullptr : *found;
}

Event* EventOf(HANDLE handle) {
  std::lock_guard<std::mutex> hold(objects_lock);
  auto found = events.find(static_cast<Event*>(handle));
  return found == events.end() ? nullptr : *found;
}

void* RunThread(void* record) {
  Thread* thread = static_cast<Thread*>(record);
  thread->start(thread->parameter);
  return nullptr;
}

}  // namespace

namespace posix {

bool CloseObject(HANDLE handle) {
  if (Thread* thread = ThreadOf(handle)) {
    if (!thread->joined) pthread_detach(thread->id);
    std::lock_guard<std::mutex> hold(objects_lock);
    threads.erase(thread);
    delete thread;
    return true;
  }
  if (Event* event = EventOf(handle)) {
    std::lock_guard<std::mutex> hold(objects_lock);
    events.erase(event);
    pthread_cond_destroy(&event->changed);
    pthread_mutex_destroy(&event->lock);
    delete event;
    return true;
  }
  return false;
}

}  // namespace posix

namespace os {

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD, DWORD* id) {
  Thread* thread = new Thread{{}, start, parameter, false};
  // The new thread starts with the signals blocked that the main thread acts on.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGQUIT);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  const int failed = pthread_create(&thread->id, nullptr, RunThread, thread);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (failed != 0) {
    delete thread;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (id != nullptr) *id = 0;
  std::lock_guard<std::mutex> hold(objects_lock);
  threads.insert(thread);
  return thread;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initially_set, LPCSTR) {
  Event* event = new Event;
  event->manual_reset = manual_reset != FALSE;
  event->set = initially_set != FALSE;
  std::lock_guard<std::mutex> hold(objects_lock);
  events.insert(event);
  return event;
}

BOOL SetEvent(HANDLE handle) {
  Event* event = EventOf(handle);
  if (event == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  pthread_mutex_lock(&event->lock);
  event->set = true;
  // An auto-reset event lets one waiter through; a manual-reset one all.
  if (event->manual_reset) {
    pthread_cond_broadcast(&event->changed);
  } else {
    pthread_cond_signal(&event->changed);
  }
  pthread_mutex_unlock(&event->lock);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD) {
  if (Event* event = EventOf(handle)) {
    pthread_mutex_lock(&event->lock);
    while (!event->set) pthread_cond_wait(&event->changed, &event->lock);
    if (!event->manual_reset) event->set = false;
    pthread_mutex_unlock(&event->lock);
    return WAIT_OBJECT_0;
  }
  if (Thread* thread = ThreadOf(handle)) {
    if (!thread->joined) {
      pthread_join(thread->id, nullptr);
      thread->joined = true;
    }
    return WAIT_OBJECT_0;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

// The process's own pseudo-handle, as on Windows.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }

// The processors of the process's affinity (taskset, a container's share), the first as many as a
// mask holds.
BOOL GetProcessAffinityMask(HANDLE, PDWORD_PTR process_mask, PDWORD_PTR system_mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  int count = 1;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
  constexpr int kBits = 8 * sizeof(DWORD_PTR);
  const DWORD_PTR mask =
      count >= kBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << (count < 1 ? 1 : count)) - 1;
  *process_mask = mask;
  *system_mask = mask;
  return TRUE;
}

}  // namespace os
