// A busy program for the tests of its end by a signal. "END_PROBE lines" or
// "END_PROBE screen" (the console it runs with), then the number of worker
// threads. The workers and the program's own thread allocate and free
// memory and open and close files without pause (the heap's and the handle
// table's locks), and the program's thread keeps a pair of counters that
// differ only between its platform calls. Its exit handler does the same
// kinds of work, removes C:\BUSY.TMP (as an archiver removes its temporary
// archive) and writes C:\ENDED.TXT: "consistent" when the counters agreed,
// "torn" when the end caught the program's thread between two calls. Once
// all runs it writes C:\READY.
//
// "END_PROBE exit" ends by ExitProgram(7) instead, and its handler sends the
// program SIGTERM and waits until it is taken: a signal's end that comes
// while the normal end runs must not run the handlers again. Each run of the
// handler adds a line to C:\ENDED.TXT.
//
// "END_PROBE arrived-wait" and "END_PROBE arrived-end" send SIGTERM to the
// program's own thread, which the thread that takes the ending signals never
// takes: as a signal stays untaken while a busy machine keeps that thread
// off the processor. Then the program waits (a Waiting) and writes
// C:\WENT-ON, or goes straight to ExitProgram(7); its handler adds a line
// to C:\ENDED.TXT.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console_output.h"
#include "platform/dos_files.h"
#include "platform/startup.h"

namespace {

std::atomic<uint64_t> started{0}, finished{0};

void WriteFile(const char* path, std::string_view text) {
  auto file = dos::Files().Create(dos::DosPath(path), dos::kNormalFile);
  if (!file.ok()) return;
  dos::Files().Write(file.value,
                     std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  dos::Files().Close(file.value);
}

void AppendLine(const char* path, std::string_view text) {
  auto file = dos::Files().Open(dos::DosPath(path), dos::kOpenReadWrite);
  if (!file.ok()) file = dos::Files().Create(dos::DosPath(path), dos::kNormalFile);
  if (!file.ok()) return;
  dos::Files().Seek(file.value, 0, dos::SeekOrigin::kEnd);
  std::string line = std::string(text) + "\n";
  dos::Files().Write(file.value,
                     std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  dos::Files().Close(file.value);
}

// Memory taken and given back in blocks of many sizes: no platform call.
void Churn(unsigned& seed) {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 64; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::size_t size = 16 + (seed >> 16) % 4096;
    blocks.emplace_back(new char[size]);
    blocks.back()[0] = static_cast<char>(i);
  }
}

// The handle table's lock, taken and given back.
void Touch() {
  auto file = dos::Files().Open(dos::DosPath("C:\\BUSY.TMP"), dos::kOpenRead);
  if (file.ok()) dos::Files().Close(file.value);
  dos::Files().GetAttributes(dos::DosPath("C:\\BUSY.TMP"));
}

[[noreturn]] void Work(unsigned seed) {
  for (;;) {
    Churn(seed);
    Touch();
  }
}

[[noreturn]] void EndNormally() {
  dos::AddExitHandler([] {
    AppendLine("C:\\ENDED.TXT", "ran");
    kill(getpid(), SIGTERM);
    sigset_t pending;
    for (int i = 0; i < 5000; ++i) {
      sigpending(&pending);
      if (!sigismember(&pending, SIGTERM)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  WriteFile("C:\\READY", "");
  dos::ExitProgram(7);
}

[[noreturn]] void EndAfterAnUntakenSignal(bool waitFirst) {
  dos::AddExitHandler([] { AppendLine("C:\\ENDED.TXT", "ran"); });
  pthread_kill(pthread_self(), SIGTERM);
  if (waitFirst) {
    { dos::Waiting waiting; }
    WriteFile("C:\\WENT-ON", "");
  }
  dos::ExitProgram(7);
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view how = argc > 1 ? argv[1] : "lines";
  dos::StartPlatform(argc, argv,
                     how == "screen" ? dos::ConsoleKind::kFullScreen : dos::ConsoleKind::kLines);
  if (how == "exit") EndNormally();
  if (how.starts_with("arrived-")) EndAfterAnUntakenSignal(how == "arrived-wait");
  int threads = argc > 2 ? std::atoi(argv[2]) : 4;
  WriteFile("C:\\BUSY.TMP", "busy");
  dos::AddExitHandler([] {
    bool consistent = started.load() == finished.load();
    unsigned seed = 7;
    Churn(seed);
    Touch();
    dos::Files().Delete(dos::DosPath("C:\\BUSY.TMP"));
    WriteFile("C:\\ENDED.TXT", consistent ? "consistent" : "torn");
  });
  if (how != "screen") dos::WriteStandardOutput("busy\n");
  for (int i = 0; i < threads; ++i) std::thread(Work, static_cast<unsigned>(i + 1)).detach();
  WriteFile("C:\\READY", "");
  unsigned seed = 99;
  for (;;) {
    started.fetch_add(1);
    Churn(seed);
    finished.fetch_add(1);
    Touch();
  }
}
