#include "archivers/sources.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "archivers/console.h"
#include "archivers/names.h"
#include "archivers/work_queue.h"
#include "fileutil/member_names.h"
#include "fileutil/own_names.h"
#include "platform/paths.h"

namespace qel::archivers {
namespace {

class Collector {
 public:
  Collector(const SourceOptions& options, int threads, Report& report, std::vector<SourceFile>& out)
      : options_(options), threads_(threads), report_(report), out_(out) {}

  // Read-only files the search found and the options left out.
  std::size_t readOnlyLeft() const { return readOnlyLeft_; }

  // `directory` is a DOS directory with its final "\" ("" the current one).
  void Walk(const std::string& directory, const std::string& mask) {
    if (options_.recurse) ListTree(directory, mask);
    WalkListed(directory, mask);
    // Drops any listing the walk did not take, so the next spec cannot meet an old one.
    listed_.clear();
  }

 private:
  void WalkListed(const std::string& directory, const std::string& mask) {
    dos::DosAttr attrs = SearchAttrs();
    // One search finds the files and the sub-directories when the mask
    // takes every name.
    bool once = options_.recurse && dos::MatchesEverything(mask);
    std::vector<dos::FoundFile> below;
    auto keepDirectory = [&below](const dos::FoundFile& found) {
      if (found.attr.Directory() && found.name != "." && found.name != "..") below.push_back(found);
    };
    std::vector<FolderLink> links = TakeLinks(directory);
    std::unordered_set<std::string> linkNames;
    for (const FolderLink& link : links) linkNames.insert(dos::DosUpper(link.name));
    ForEach(directory + mask, once ? attrs.With(dos::DosAttr::kDirectory) : attrs,
            [&](const dos::FoundFile& found) {
              if (found.attr.Directory()) return keepDirectory(found);
              if (linkNames.count(dos::DosUpper(found.name))) return;  // taken as the link
              if (!found.attr.ReadOnly() || options_.readOnly) {
                Add(directory, found);
              } else {
                ++readOnlyLeft_;
              }
            });
    for (const FolderLink& link : links)
      if (dos::MatchesWildcard(mask, link.name) || dos::DosUpper(mask) == dos::DosUpper(link.name))
        AddLink(directory, link);
    if (!options_.recurse) return;
    if (!once) ForEach(directory + "*.*", attrs.With(dos::DosAttr::kDirectory), keepDirectory);
    for (const dos::FoundFile& found : below) {
      if (options_.storePaths && dos::MatchesEverything(mask)) Add(directory, found);
      WalkListed(directory + found.name + "\\", mask);
    }
  }

  // A search a walk makes in a directory; or, with `links`, the listing
  // of the directory's links.
  struct Search {
    std::string directory;
    std::string pattern;
    dos::DosAttr attrs;
    bool links = false;
  };

  // A link of a folder: its name, and where it leads (none when its
  // target cannot be read).
  struct FolderLink {
    std::string name;
    std::optional<dos::FoundLink> found;
  };

  // What a search found: the entries, or the links.
  struct Listed {
    std::optional<std::vector<dos::FoundFile>> found;
    std::vector<FolderLink> links;
  };

  // The searches WalkListed makes in a directory.
  std::vector<Search> SearchesIn(const std::string& directory, const std::string& mask) const {
    dos::DosAttr attrs = SearchAttrs();
    dos::DosAttr withDirectories = attrs.With(dos::DosAttr::kDirectory);
    Search links{directory, directory, {}, true};
    if (dos::MatchesEverything(mask))
      return {{directory, directory + mask, withDirectories}, links};
    return {{directory, directory + mask, attrs},
            {directory, directory + "*.*", withDirectories},
            links};
  }

  // Makes the searches of a whole tree beforehand, the directories of one
  // level side by side on the workers: small directories cost their host
  // calls, one entry at a time. WalkListed then takes what they found.
  void ListTree(const std::string& top, const std::string& mask) {
    std::vector<std::string> level{top};
    while (!level.empty()) {
      std::vector<Search> searches;
      for (const std::string& directory : level)
        for (Search& search : SearchesIn(directory, mask)) searches.push_back(std::move(search));
      OrderedWork<Listed> work(threads_);
      for (const Search& search : searches)
        work.Submit([&search] {
          return search.links ? Listed{std::nullopt, Links(search.directory)}
                              : Listed{Listing(search), {}};
        });
      std::vector<std::string> below;
      for (const Search& search : searches) {
        Listed listed = work.Next();
        if (search.links) {
          linksListed_[search.directory] = std::move(listed.links);
          continue;
        }
        std::optional<std::vector<dos::FoundFile>>& found = listed.found;
        if (!found) continue;
        if (search.attrs.Directory()) {
          for (const dos::FoundFile& entry : *found)
            if (entry.attr.Directory() && entry.name != "." && entry.name != "..")
              below.push_back(search.directory + entry.name + "\\");
        }
        listed_[Key(search.pattern, search.attrs)] = std::move(*found);
      }
      level = std::move(below);
    }
  }

  // A DOS path cannot hold a zero character, so it parts the pattern from the attribute byte. The
  // same pattern with and without kDirectory gets two keys.
  static std::string Key(const std::string& pattern, dos::DosAttr attrs) {
    return pattern + '\0' + static_cast<char>(attrs.bits());
  }

  // What a search finds; none for a pattern too long for DOS.
  static std::optional<std::vector<dos::FoundFile>> Listing(const Search& search) {
    // No value means the pattern did not fit; an empty list means the search gave no entry.
    dos::DosPath dosPattern;
    if (!dos::ToDosPath(search.pattern, dosPattern)) return std::nullopt;
    dos::FindState state;
    std::vector<dos::FoundFile> found;
    for (auto s = dos::Files().FindFirst(dosPattern, search.attrs, state); s.ok();
         s = dos::Files().FindNext(state))
      found.push_back(state.found);
    return found;
  }

  // The links of a directory ("" the current one, else with its final
  // "\"), whatever they lead to, with their targets.
  static std::vector<FolderLink> Links(const std::string& directory) {
    std::vector<FolderLink> links;
    dos::DosPath folder;
    if (!dos::ToDosPath(directory + ".", folder)) return links;
    auto names = dos::Files().FindLinks(folder);
    if (!names.ok()) return links;
    for (const std::string& name : names.value) {
      FolderLink link{name, std::nullopt};
      dos::DosPath at;
      if (dos::ToDosPath(directory + name, at)) {
        auto read = dos::Files().ReadLink(at);
        if (read.ok()) link.found = std::move(read.value);
      }
      links.push_back(std::move(link));
    }
    return links;
  }

  std::vector<FolderLink> TakeLinks(const std::string& directory) {
    auto listed = linksListed_.find(directory);
    if (listed == linksListed_.end()) return Links(directory);
    std::vector<FolderLink> links = std::move(listed->second);
    linksListed_.erase(listed);
    return links;
  }

  // Read-only has no bit here because a DOS search returns such files unasked; WalkListed sorts
  // them out itself.
  dos::DosAttr SearchAttrs() const {
    uint8_t bits = 0;
    if (options_.hidden) bits |= dos::DosAttr::kHidden;
    if (options_.system) bits |= dos::DosAttr::kSystem;
    return dos::DosAttr(bits);
  }

  template <class Action>
  void ForEach(const std::string& pattern, dos::DosAttr attrs, Action action) {
    auto listed = listed_.find(Key(pattern, attrs));
    std::optional<std::vector<dos::FoundFile>> found;
    if (listed != listed_.end()) {
      // A listing serves once and is erased, so memory shrinks as the walk goes on.
      found = std::move(listed->second);
      listed_.erase(listed);
    } else {
      found = Listing({"", pattern, attrs});
    }
    if (!found) {
      report_.Fail(Failure::kSkippedFiles, "Path too long, left out: " + pattern);
      return;
    }
    for (const dos::FoundFile& entry : *found) action(entry);
  }

  // A link is stored with its own date, as the archive attribute and the
  // permission bits a link has; one whose target cannot be read is left
  // where it is.
  void AddLink(const std::string& directory, const FolderLink& link) {
    if (!link.found) {
      PrintLine(ProgressLine("Skipping", directory + link.name, "a link DOS cannot read"));
      return;
    }
    dos::FoundFile found;
    found.name = link.name;
    found.attr = dos::kArchiveOnly;
    found.time = link.found->time;
    found.permissions = 0777;
    if (Add(directory, found)) out_.back().link = link.found->target;
  }

  bool Add(const std::string& directory, const dos::FoundFile& found) {
    SourceFile source;
    source.path = directory + found.name;
    dos::DosPath check;
    if (!dos::ToDosPath(source.path, check)) {
      report_.Fail(Failure::kSkippedFiles, "Path too long, left out: " + source.path);
      return false;
    }
    source.stored = options_.storePaths ? StoredNameOf(source.path) : found.name;
    source.found = found;
    out_.push_back(std::move(source));
    return true;
  }

  const SourceOptions& options_;
  int threads_;
  Report& report_;
  std::size_t readOnlyLeft_ = 0;
  std::vector<SourceFile>& out_;
  std::unordered_map<std::string, std::vector<dos::FoundFile>> listed_;   // by Key
  std::unordered_map<std::string, std::vector<FolderLink>> linksListed_;  // by directory
};

void Skip(const SourceFile& source, const std::string& why, Report& report) {
  PrintLine(ProgressLine("Skipping", source.path, why));
  report.Note(Failure::kSkippedFiles);
}

// A link left where it is, which is no failure: the archive holds no such
// member, so nothing deletes the link.
void PassOver(const SourceFile& source, const std::string& why) {
  PrintLine(ProgressLine("Skipping", source.path, why));
}

// Whether a link may be stored: its target stays inside the folder packed,
// as the unpackers check it.
std::string LinkRefusal(const SourceFile& source) {
  return UnsafeLinkReason(source.stored, *source.link, [](const std::string& path) {
    dos::DosPath at;
    return !dos::ToDosPath(path, at) || dos::Files().IsLink(at);
  });
}

// Two names DOS cannot tell apart would be one member, and extracting them
// one file: neither is stored. Of two directories (no data lost), one is.
std::vector<SourceFile> WithoutCasePairs(std::vector<SourceFile> sources, Report& report) {
  std::unordered_map<std::string, std::size_t> first;
  std::vector<bool> left(sources.size(), false);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // The map keeps the index of the first source with a name, even after that source is left out,
    // so a third one still clashes with it.
    auto [at, fresh] = first.emplace(dos::DosUpper(sources[i].stored), i);
    if (fresh) continue;
    const SourceFile& other = sources[at->second];
    left[i] = true;
    if (other.found.attr.Directory() && sources[i].found.attr.Directory()) continue;
    std::string why = "one name to DOS with ";
    Skip(sources[i], why + Shown(other.path), report);
    // The first holder is reported once. With README, readme and ReadMe, the second reports itself
    // and the first, the third only itself.
    if (!left[at->second]) Skip(other, why + Shown(sources[i].path), report);
    left[at->second] = true;
  }
  // Sources are moved out only now, since the messages above still read their paths.
  std::vector<SourceFile> kept;
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (!left[i]) kept.push_back(std::move(sources[i]));
  return kept;
}

}  // namespace

std::vector<SourceFile> Packable(std::vector<SourceFile> found, bool links, Report& report) {
  std::unordered_set<std::string> paths;
  std::vector<SourceFile> sources;
  for (SourceFile& source : found) {
    if (IsOwnFileName(source.found.name) || !paths.insert(source.path).second) continue;
    if (source.link && !links) {
      PassOver(source, "a symbolic link, which the archive cannot hold");
      continue;
    }
    // The unpackers' own test, so that what is packed always comes back.
    std::string unsafe = UnsafeNameReason(source.stored);
    if (!unsafe.empty()) {
      Skip(source, "a name with " + unsafe + ", which no unpacker takes", report);
      continue;
    }
    if (std::string refusal = source.link ? LinkRefusal(source) : ""; !refusal.empty()) {
      PassOver(source, "a link with " + refusal + ", which no unpacker makes");
      continue;
    }
    sources.push_back(std::move(source));
  }
  return WithoutCasePairs(std::move(sources), report);
}

std::vector<SourceFile> CollectSources(std::span<const std::string> specs,
                                       const SourceOptions& options, int threads, Report& report) {
  std::vector<SourceFile> sources;
  Collector collector(options, threads, report, sources);
  for (const std::string& spec : specs) {
    std::string directory, mask;
    dos::SplitSpec(spec, directory, mask);
    // A spec that names just a directory, such as SUB\, takes every file in it.
    if (mask.empty()) mask = "*.*";
    collector.Walk(directory, mask);
  }
  // One line covers all specs. No failure is noted, so these files do not change the exit code.
  if (collector.readOnlyLeft() > 0)
    PrintLine(Count(collector.readOnlyLeft(), "read-only file", "read-only files") +
              " left out (-wR takes them)");
  return sources;
}

}  // namespace qel::archivers
