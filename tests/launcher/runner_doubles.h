// Doubles of the platform for the runner's tests, and a fixture that builds
// a machine with a program to start and a heap block to check.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>

#include "launcher/runner.h"
#include "launcher/runner_settings.h"
#include "platform/expanded_memory.h"
#include "platform/heap.h"
#include "platform/low_memory.h"
#include "platform/memory.h"
#include "platform/programs.h"
#include "tests/testkit/faulty_files.h"
#include "tests/testkit/run_program.h"

namespace qeltest {

// A child that runs in no time: it records its start, lets the test look at
// the machine while it "runs", and ends as told.
class ChildDouble : public dos::Programs {
 public:
  dos::ChildOutcome Run(const dos::ChildStart& start) override {
    ++runs;
    last = start;
    if (during) during(start);
    return outcome;
  }
  std::function<void(const dos::ChildStart&)> during;
  dos::ChildOutcome outcome;
  dos::ChildStart last;
  int runs = 0;
};

// The program's block, refusing to shrink or to grow on demand.
class RefusingBlock : public dos::MemoryBlock {
 public:
  RefusingBlock() : inner_(dos::ProgramBlock()) { dos::SetProgramBlock(this); }
  ~RefusingBlock() override { dos::SetProgramBlock(nullptr); }
  std::span<uint8_t> Bytes() override { return inner_.Bytes(); }
  dos::DosStatus Resize(uint32_t size) override {
    bool shrink = size < inner_.Bytes().size();
    if ((shrink && refuseShrink) || (!shrink && refuseGrow))
      return dos::Failed(dos::kNotEnoughMemory);
    return inner_.Resize(size);
  }
  bool refuseShrink = false, refuseGrow = false;

 private:
  dos::MemoryBlock& inner_;
};

// The machine's EMS, whose pages can no longer be mapped.
class UnmappableEms : public dos::ExpandedMemory {
 public:
  UnmappableEms() : inner_(dos::Ems()) { dos::SetEms(this); }
  ~UnmappableEms() override { dos::SetEms(nullptr); }
  bool DeviceReady() override { return inner_.DeviceReady(); }
  uint16_t PageFrame() override { return inner_.PageFrame(); }
  dos::DosResult<uint16_t> Allocate(uint16_t pages) override { return inner_.Allocate(pages); }
  dos::DosStatus Free(uint16_t handle) override { return inner_.Free(handle); }
  dos::DosStatus Map(uint16_t, uint16_t, uint8_t) override { return dos::Failed(0x80); }
  std::span<uint8_t> FramePage(uint8_t page) override { return inner_.FramePage(page); }
  dos::DosStatus SaveMapping(uint16_t handle) override { return inner_.SaveMapping(handle); }
  dos::DosStatus RestoreMapping(uint16_t handle) override { return inner_.RestoreMapping(handle); }
  uint32_t FreeKiB() override { return inner_.FreeKiB(); }

 private:
  dos::ExpandedMemory& inner_;
};

// A machine whose console fast output is served by a driver loaded at
// start-up, inside the first memory block.
class DriverConsole : public dos::LowMemory {
 public:
  DriverConsole() {
    for (auto& vector : vectors_) vector = {0x0116, 0x1000};
    vectors_[0x29] = driver;
    dos::SetLowMemory(this);
  }
  ~DriverConsole() override { dos::SetLowMemory(nullptr); }
  dos::FarPointer InterruptVector(uint8_t number) override { return vectors_[number]; }
  void SetInterruptVector(uint8_t number, dos::FarPointer handler) override {
    vectors_[number] = handler;
  }
  uint16_t FirstMemoryControlBlock() override { return 0x0255; }
  uint16_t BlockParagraphs(uint16_t) override { return 0x0480; }
  const dos::FarPointer driver{0x0300, 0x0123};

 private:
  dos::FarPointer vectors_[256];
};

class RunnerFixture : public ::testing::Test {
 public:
  // A fresh machine: C: with BIN\ARC.EXE (a script) and SWAP\, the runner's
  // services started, the child double in place, 20000 bytes of heap taken
  // with a pattern.
  void Start(std::vector<std::string> environment, std::string drives = "C=%ROOT%") {
    Reset();
    machine = std::make_unique<TempMachine>(MachineOptions{
        .drives = drives, .environment = std::move(environment), .folders = {"BIN", "SWAP"}});
    machine->WriteFile("BIN/ARC.EXE", "#!/bin/sh\n");
    chmod(machine->Host("BIN/ARC.EXE").c_str(), 0755);
    qel::StartRunnerServices();
    qel::WindowSwapExecSwitches() = {.emsAllowed = true, .xmsAllowed = false};
    qel::SwapExecSwitches() = {.emsAllowed = true, .xmsAllowed = true};
    child = ChildDouble();
    dos::SetPrograms(&child);
    pattern = dos::TheHeap().Allocate(20000);
    for (uint32_t i = 0; i < pattern.size(); ++i) pattern.data()[i] = static_cast<uint8_t>(i * 13);
  }

  bool PatternIntact() const {
    for (uint32_t i = 0; i < pattern.size(); ++i)
      if (pattern.data()[i] != static_cast<uint8_t>(i * 13)) return false;
    return true;
  }

  std::vector<uint8_t> Image(uint32_t from, uint32_t size) {
    std::span<uint8_t> bytes = dos::ProgramBlock().Bytes().subspan(from, size);
    return {bytes.begin(), bytes.end()};
  }

  uint32_t ClusterOf(char drive) {
    auto free = dos::Files().GetDiskFree(dos::DriveOfLetter(drive));
    return free.ok() ? uint32_t{free.value.bytesPerSector} * free.value.sectorsPerCluster : 4096;
  }

  // Changes one byte of the swap file in use, keeping its size.
  void Scribble() {
    for (const char* name : {"SWAP/QEL$$$$$.SW1", "SWAP/QEL$$$$$.SW2"}) {
      if (!machine->Exists(name)) continue;
      std::fstream file(machine->Host(name), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(1000);
      file.put('\x77');
    }
  }

  void TearDown() override { Reset(); }

  std::unique_ptr<TempMachine> machine;
  ChildDouble child;
  dos::HeapBlock pattern;
  std::unique_ptr<RefusingBlock> block;
  std::unique_ptr<FaultyFiles> files;
  std::unique_ptr<UnmappableEms> ems;

 private:
  void Reset() {
    qel::ReleaseWindowSwap();
    files.reset();
    ems.reset();
    block.reset();
    dos::SetPrograms(nullptr);
    pattern.Release();
  }
};

}  // namespace qeltest
