#include "launcher/directory_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/processors.h"
#include "platform/startup.h"

namespace qel {
namespace {

// Folder tasks run on the caller's thread and, once there is a second one
// to run, on the other cores too; each task may add more. Run returns when
// all are done. Tasks are taken newest first, so that a tree is walked
// much as depth first and few folders are open at once.
class FolderWork {
 public:
  explicit FolderWork(bool onTheCores) : helpers_(onTheCores ? dos::WorkerThreads() - 1 : 0) {}
  ~FolderWork() {
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    dos::Waiting waiting;
    for (std::thread& thread : threads_) thread.join();
  }
  FolderWork(const FolderWork&) = delete;
  FolderWork& operator=(const FolderWork&) = delete;

  void Add(std::function<void()> task) {
    {
      std::lock_guard lock(lock_);
      tasks_.push_back(std::move(task));
      if (threads_.empty() && helpers_ > 0 && tasks_.size() + running_ > 1)
        for (int i = 0; i < helpers_; ++i) threads_.emplace_back([this] { Serve(false); });
    }
    changed_.notify_one();
  }

  void Run() { Serve(true); }

 private:
  void Serve(bool caller) {
    std::unique_lock lock(lock_);
    for (;;) {
      if (!tasks_.empty()) {
        std::function<void()> task = std::move(tasks_.back());
        tasks_.pop_back();
        ++running_;
        lock.unlock();
        task();
        lock.lock();
        if (--running_ == 0 && tasks_.empty()) changed_.notify_all();
        continue;
      }
      if (caller && running_ == 0) return;
      if (!caller && stopping_) return;
      if (caller) {
        // The program's thread waits for the others: an end may come meanwhile.
        lock.unlock();
        {
          dos::Waiting waiting;
          std::unique_lock again(lock_);
          changed_.wait(again, [this] { return !tasks_.empty() || running_ == 0; });
        }
        lock.lock();
      } else {
        changed_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
      }
    }
  }

  int helpers_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::function<void()>> tasks_;
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// A folder being walked: open until everything below it is done.
struct Visit {
  Visit(WalkedFolder& folder, dos::FolderHandle handle, std::shared_ptr<Visit> parent)
      : folder(folder), handle(handle), parent(std::move(parent)) {}
  ~Visit() {
    if (handle >= 0) dos::Files().CloseFolder(handle);
  }
  WalkedFolder& folder;
  dos::FolderHandle handle;
  std::shared_ptr<Visit> parent;
  std::atomic<int> pending{1};  // its own work, and each sub-folder until done
};

// The walk's part of a visit done: once nothing below it is left either,
// the folder closes and its parent is told, bottom up.
void Done(std::shared_ptr<Visit> visit, const FinishedAction& finished) {
  while (visit && --visit->pending == 0) {
    std::shared_ptr<Visit> parent = std::move(visit->parent);
    dos::Files().CloseFolder(visit->handle);
    visit->handle = -1;
    if (parent && finished) finished(parent->handle, visit->folder);
    visit = std::move(parent);
  }
}

bool Enters(const dos::FolderEntry& entry, const WalkOptions& options) {
  if (entry.kind != dos::EntryKind::kDirectory) return false;
  return options.hiddenFolders || !(entry.found.attr.Hidden() || entry.found.attr.System());
}

// Opens a sub-folder in its own task and runs `then` with it; one that
// cannot be opened is left, and its parent goes on.
using VisitProcedure = std::function<void(std::shared_ptr<Visit>)>;

void OpenBelow(FolderWork& work, std::shared_ptr<Visit> parent, WalkedFolder& child,
               const FinishedAction& finished, const VisitProcedure& then) {
  ++parent->pending;
  work.Add([parent, &child, &finished, &then] {
    auto opened = dos::Files().OpenSubFolder(parent->handle, child.name);
    if (!opened.ok()) {
      Done(parent, finished);
      return;
    }
    then(std::make_shared<Visit>(child, opened.value, parent));
  });
}

bool ByName(const dos::FolderEntry& a, const dos::FolderEntry& b) {
  return a.found.name < b.found.name;
}

// A folder's path with its "\\" put before every other character: sorted
// so, a tree's folders come depth first, each before its sub-folders,
// siblings by name ("A\\B\\" before "AB\\").
std::string WalkKey(std::string relative) {
  std::replace(relative.begin(), relative.end(), '\\', '\x01');
  return relative;
}

// The folders as a walk one at a time would meet them, whatever order the
// cores read them in.
TreeListing InWalkOrder(TreeListing listing) {
  std::vector<int> order(listing.folders.size());
  std::vector<std::string> keys(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = static_cast<int>(i);
    keys[i] = WalkKey(listing.folders[i].relative);
  }
  std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
  std::vector<int> place(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) place[order[i]] = static_cast<int>(i);
  TreeListing sorted;
  for (int old : order) {
    WalkedFolder& folder = sorted.folders.emplace_back(std::move(listing.folders[old]));
    folder.index = place[old];
    if (folder.parent >= 0) folder.parent = place[folder.parent];
  }
  return sorted;
}

}  // namespace

// Acting on a name that is not plain could reach outside the tree.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.size() <= dos::PathText::kMax && dos::IsDosName(name) &&
         name != "." && name != "..";
}

TreeListing ReadTree(const dos::PathText& top, const WalkOptions& options,
                     const FolderAction& action, const FinishedAction& finished) {
  TreeListing listing;
  auto opened = dos::Files().OpenFolder(top);
  if (!opened.ok()) return listing;
  std::mutex lock;  // over the listing's folders, which the tasks add to
  WalkedFolder& root = listing.folders.emplace_back();
  FolderWork work(options.onTheCores);
  VisitProcedure read = [&](std::shared_ptr<Visit> visit) {
    WalkedFolder& folder = visit->folder;
    auto entries = dos::Files().ReadFolder(visit->handle, options.attributes);
    if (entries.ok()) {
      folder.read = true;
      folder.entries = std::move(entries.value);
      std::erase_if(folder.entries,
                    [](const dos::FolderEntry& e) { return !IsPlainName(e.found.name); });
      std::sort(folder.entries.begin(), folder.entries.end(), ByName);
    }
    if (action) action(visit->handle, folder);
    for (const dos::FolderEntry& entry : folder.entries) {
      if (folder.level >= options.levels || !Enters(entry, options)) continue;
      WalkedFolder* child;
      {
        std::lock_guard guard(lock);
        child = &listing.folders.emplace_back();
        child->index = static_cast<int>(listing.folders.size() - 1);
      }
      child->parent = folder.index;
      child->relative = folder.relative + entry.found.name + "\\";
      child->name = entry.found.name;
      child->level = folder.level + 1;
      OpenBelow(work, visit, *child, finished, read);
    }
    Done(std::move(visit), finished);
  };
  auto visit = std::make_shared<Visit>(root, opened.value, nullptr);
  work.Add([&read, visit] { read(visit); });
  visit.reset();
  work.Run();
  return InWalkOrder(std::move(listing));
}

void VisitTree(const dos::PathText& top, TreeListing& listing, const FolderAction& action,
               const FinishedAction& finished) {
  if (listing.folders.empty() || !listing.folders.front().read) return;
  auto opened = dos::Files().OpenFolder(top);
  if (!opened.ok()) return;
  std::vector<std::vector<int>> children(listing.folders.size());
  for (const WalkedFolder& folder : listing.folders)
    if (folder.parent >= 0 && folder.read) children[folder.parent].push_back(folder.index);
  FolderWork work(true);
  VisitProcedure visitOne = [&](std::shared_ptr<Visit> visit) {
    WalkedFolder& folder = visit->folder;
    if (action) action(visit->handle, folder);
    for (int child : children[folder.index])
      OpenBelow(work, visit, listing.folders[child], finished, visitOne);
    Done(std::move(visit), finished);
  };
  auto visit = std::make_shared<Visit>(listing.folders.front(), opened.value, nullptr);
  work.Add([&visitOne, visit] { visitOne(visit); });
  visit.reset();
  work.Run();
}

}  // namespace qel
