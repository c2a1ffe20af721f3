// The application's message loop. Code that waits (sleeps, scripts, long file reads)
// calls processMessages() so that queued work of the thread's own loop runs meanwhile. The
// hook belongs to the calling thread: it does nothing on a thread that installed no loop,
// such as an automation object's apartment, where nothing may run nested inside a member.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace varnik::platform {

class MessageLoop {
 public:
  using Task = std::function<void()>;

  // Queues a task; safe from any thread.
  void post(Task task);
  // Runs tasks until quit() is called.
  void run();
  // Runs what is pending now, on the calling thread; may be called re-entrantly from a task.
  void processMessages();
  void quit();
  bool quitting() const;

 private:
  bool takeOne(Task& task);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool quit_ = false;
};

// The calling thread's pump hook.
void installMessageLoop(MessageLoop* loop);  // nullptr uninstalls
MessageLoop* installedMessageLoop();
void processMessages();

}  // namespace varnik::platform
