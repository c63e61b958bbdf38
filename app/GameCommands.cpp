/*
 * Carries out the commands for playing, validating content, printing the scene schema and laying
 * out content files, each returning an exit status. Playing opens a host, optionally with a
 * recorder and trace, and tries window, terminal and headless play in that order, falling to the
 * next when one cannot be used. The other commands print a listing and pass their status through
 * written(), which needs errno cleared before the first write.
 */
#include "app/GameCommands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/GameHost.h"
#include "app/record/SessionRecorder.h"
#include "app/scenario/TraceFile.h"
#include "app/terminal/RawTerminal.h"
#include "app/terminal/TerminalFrontEnd.h"
#include "app/watch/ContentWatcher.h"
#include "platform/content/ContentFile.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentLocator.h"
#include "platform/content/SchemaExport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/services/Analytics.h"
#include "platform/services/DataFolder.h"

namespace cb {

namespace {

// A listing that never reached its reader is a failure, whatever it said: the stream is flushed
// and checked, since a write into a full disk fails only when the buffer goes out. errno is
// cleared before the first write, so what it holds here is why a write failed.
int written(std::FILE* out, int code) {
    // The result and errno are saved at once, before another library call can change errno.
    const bool flushed = std::fflush(out) == 0;
    const int error = errno;
    // A good flush is not enough: ferror also remembers a write that failed earlier, when the
    // buffer filled up in the middle of the listing.
    if (flushed && !std::ferror(out)) return code;
    // EIO stands in when the stream reports an error but errno holds none, so the message does not
    // say "Success".
    std::fprintf(stderr, "cellblock: the output could not be written (%s)\n", std::strerror(error ? error : EIO));
    // A code that already tells of a problem is kept; only a 0 becomes 1.
    return code == 0 ? 1 : code;
}

// Runs a fixed number of frames and logs scene changes by name, so a reload of the same scene is
// not logged. Being asked to quit early is a normal end and also returns 0.
int playHeadless(Engine& engine, double seconds, double fps) {
    std::string shown = engine.scene().name();
    Log::info("scene ", shown);
    // The fraction is cut off: 2.5 s at 60 frames per second is 150 frames, while 0.01 s gives 0.6
    // and so runs none.
    const auto frames = static_cast<std::uint64_t>(seconds * fps);
    for (std::uint64_t i = 0; i < frames && !engine.quitRequested(); ++i) {
        engine.runFrame();
        if (engine.scene().name() != shown) {
            shown = engine.scene().name();
            Log::info("scene ", shown);
        }
    }
    return 0;
}

}  // namespace

std::string noDisplay() {
    // Either variable is enough, and one that is set but empty counts as not set. An empty result
    // means that there is a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return {};
    return "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
}

// Returns 2 when something is refused before play begins, otherwise the code of the way of playing
// that was used, which played() may still change if the recording cannot be finished.
int play(const PlayOptions& options) {
    Log::setStderrLevel(LogLevel::Info);
    const std::string displayMissing = noDisplay();
    // Settled before the host is opened because the web setting below depends on it. It says that
    // a window will be tried, not that it will open.
    const bool tryWindow = !options.headless && !options.terminal && options.window && displayMissing.empty();
    GameHostSettings settings;
    settings.savedProgress = true;  // the chosen store, or the data folder's
    settings.prefsFile = options.prefs;
    // A file named by the caller comes first; otherwise one is derived from the store's place. It
    // may remain empty, and events then stay in memory.
    const auto analyticsFile = options.analytics ? options.analytics : GameHost::analyticsBeside(options.prefs);
    settings.analyticsFile = analyticsFile;
    settings.fps = options.fps;
    settings.seed = options.seed;
    // Only a player at a display can follow a link; otherwise addresses are checked and logged.
    settings.web.launch = tryWindow;
    // A recording and its trace are checked before anything is opened: refused, nothing is touched.
    RecordSettings recording;
    std::unique_ptr<scenario::TraceFile> trace;
    if (options.record) {
        recording.file = *options.record;
        recording.force = options.force;
        recording.seed = options.seed;
        // The recording must not land on the store in use, so the default store's files are
        // protected as well when none was named.
        const std::optional<std::filesystem::path> store =
            options.prefs ? options.prefs : SqlitePrefStore::defaultPath();
        if (store) recording.keep = SqlitePrefStore::filesOf(*store);
        if (analyticsFile) recording.keep.push_back(*analyticsFile);
        // Has to stay the last entry added: the trace's own list below is made by replacing it.
        if (options.trace) recording.keep.push_back(*options.trace);
        if (const std::string why = SessionRecorder::refusal(recording); !why.empty()) {
            std::fprintf(stderr, "cellblock play: %s\n", why.c_str());
            return 2;
        }
        if (options.trace) {
            std::vector<std::filesystem::path> keep = recording.keep;
            // The trace is the last entry of the copied list and cannot be protected from itself,
            // so the recording takes its place. Each of the two files is thus checked against the
            // other.
            keep.back() = *options.record;
            std::string why;
            if (!(trace = scenario::TraceFile::create(*options.trace, keep, why))) {
                std::fprintf(stderr, "cellblock play: %s\n", why.c_str());
                return 2;
            }
        }
    }
    GameHostOpening opening = GameHost::open(settings);
    if (!opening.host) {
        // One reason is printed, the first that is set; content errors are the fallback because
        // they may be a list of several lines.
        if (!opening.storeRefusal.empty()) std::fprintf(stderr, "cellblock play: %s\n", opening.storeRefusal.c_str());
        else if (!opening.contentRefusal.empty())
            std::fprintf(stderr, "cellblock play: %s\n", opening.contentRefusal.c_str());
        else if (!opening.analyticsRefusal.empty())
            std::fprintf(stderr, "cellblock play: %s\n", opening.analyticsRefusal.c_str());
        else std::fputs(opening.contentErrors.str().c_str(), stderr);
        return 2;
    }
    if (analyticsFile) Log::info("analytics: events are appended to \"", analyticsFile->string(), "\"");
    else Log::info("analytics: ", kNoDataFolder, "; events are kept in memory this run");
    GameHost& host = *opening.host;
    Engine& engine = host.engine();
    std::unique_ptr<SessionRecorder> recorder;
    if (options.record) {
        // Opened before the start and begun after it, so the recorder is attached to the engine
        // when the first scene loads. It is declared after the host and the trace, and so is
        // destroyed before both.
        recorder = SessionRecorder::open(engine, recording);
        recorder->setTrace(trace ? &trace->stream() : nullptr);
    }
    if (!host.start()) return 2;
    if (recorder) {
        if (std::string why; !recorder->begin(why)) {
            std::fprintf(stderr, "cellblock play: %s\n", why.c_str());
            return 2;
        }
        Log::info("record: the session is written to \"", recording.file.string(), "\"");
    }
    // However the session ends, the recording gets its last wait and what was reached.
    const auto played = [&](int code) {
        // Each way of playing returns through here. Without a recorder the code passes through
        // unchanged.
        if (!recorder) return code;
        std::string why;
        // The trace is finished only if the recording was, so why holds the reason of the first
        // that failed.
        const bool recorded = recorder->finish(why) && (!trace || trace->finish(why));
        if (!recorded) {
            std::fprintf(stderr, "cellblock play: %s\n", why.c_str());
            return code == 0 ? 2 : code;
        }
        Log::info("record: ", recording.file.string(), " written; cellblock run plays it back");
        return code;
    };
    // 0 stands for no limit given and is what window and terminal receive. Headless play has
    // nobody to end it and takes kHeadlessSeconds instead.
    const double limit = options.seconds.value_or(0);

    if (options.watch && (options.headless || options.terminal || !tryWindow))
        Log::warning("play: --watch reloads content in the window only; this session plays the content as read");
    if (!options.headless && !options.terminal) {
        if (!options.window) Log::info("play: this build has no window; playing in the terminal");
        else if (!tryWindow) Log::info("play: ", displayMissing, "; playing in the terminal");
        else {
            std::string why;
            std::unique_ptr<ContentWatcher> watcher;
            if (options.watch) watcher = std::make_unique<ContentWatcher>(engine, host.content().root());
            // A negative code means that the window could not be used and why says so; play then
            // goes on in the terminal with the same host and recorder.
            const int code = options.window(host, limit, recorder.get(), watcher.get(), why);
            if (code >= 0) return played(code);
            Log::warning("play: ", why, "; playing in the terminal");
        }
    }
    if (!options.headless) {
        RawTerminal terminal;
        if (const std::string why = terminal.enter(); !why.empty()) {
            Log::info("play: ", why, "; playing headless");
        } else {
            // Log lines would write over the screen; only errors still reach standard error.
            Log::setStderrLevel(LogLevel::Error);
            TerminalFrontEnd screen;
            screen.setInputSink(recorder.get());
            const int code = screen.run(engine, terminal, limit);
            terminal.leave();
            // Set back before played() runs, so that its line about the written recording is
            // shown. The terminal has been left by then.
            Log::setStderrLevel(LogLevel::Info);
            return played(code);
        }
    }
    return played(playHeadless(engine, options.seconds.value_or(kHeadlessSeconds), options.fps));
}

// Opens the content with default settings, then checks all of it. Returns 0 when it is valid, 1
// when problems were listed and 2 when the content was refused as a whole.
int validateContent(std::FILE* out) {
    GameHostOpening opening;
    ContentErrors errors;
    {
        // Holds log output back for this block only, so that loading does not mix its lines with
        // the listing.
        LogCapture quiet;
        opening = GameHost::open(GameHostSettings{});
        errors = std::move(opening.contentErrors);
        // Problems from the full check are added to those found on opening, so both appear in one
        // list with one count.
        if (opening.host) errors.append(opening.host->content().validateAll(opening.host->engine()));
    }
    if (!opening.contentRefusal.empty()) {
        std::fprintf(stderr, "cellblock validate: %s\n", opening.contentRefusal.c_str());
        return 2;
    }
    errno = 0;
    if (!errors.empty()) {
        std::fputs(errors.str().c_str(), out);
        std::fprintf(out, "%zu problem%s\n", errors.size(), errors.size() == 1 ? "" : "s");
        return written(out, 1);
    }
    const ContentLibrary& library = opening.host->content();
    std::fprintf(out, "content is valid: %zu scenes, %zu templates\n", library.buildList().size(),
                 library.templateNames().size());
    if (!library.expectedScenes().empty()) {
        std::string names;
        for (const auto& name : library.expectedScenes()) names += (names.empty() ? "" : ", ") + name;
        std::fprintf(out, "expected, not built yet: %s\n", names.c_str());
    }
    return written(out, 0);
}

int printSchema(std::FILE* out) {
    const std::string schema = sceneFileSchema().dump(2) + "\n";
    errno = 0;
    std::fputs(schema.c_str(), out);
    return written(out, 0);
}

// Lays out the given files, or all .json files under the content folder when none are given. With
// check set, files out of layout are only reported.
int formatContentFiles(bool check, const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    const ContentSearch search = ContentLocator::forThisProgram();
    // Files given are laid out only inside the content folder, by the loader's path rule.
    if (!search.found()) {
        std::fprintf(stderr, "cellblock fmt: %s\n", search.str().c_str());
        return 2;
    }
    const fs::path root = search.folder();
    std::vector<fs::path> paths(files.begin(), files.end());
    if (paths.empty()) {
        std::error_code ec;
        // Links are listed as they stand; the content rule decides where they may lead.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const auto type = it->symlink_status(ec).type();
            if ((type == fs::file_type::regular || type == fs::file_type::symlink) && it->path().extension() == ".json")
                paths.push_back(it->path());
        }
        if (ec) {
            std::fprintf(stderr, "%s: cannot list the content folder (%s)\n", root.string().c_str(),
                         ec.message().c_str());
            return 2;
        }
        // Directory order is unspecified, so sorting gives the same listing from run to run.
        std::sort(paths.begin(), paths.end());
    }
    int unformatted = 0, broken = 0;
    errno = 0;
    for (const auto& path : paths) {
        const content::FormattedFile file = content::formatContentFile(root, path, check);
        // The name is cut to a bounded length for display; the file itself is found by its full
        // path.
        const std::string name = textForMessage(file.name, ContentError::kShownNameBytes);
        switch (file.outcome) {
            case content::FormattedFile::Outcome::InLayout: break;
            case content::FormattedFile::Outcome::NotInLayout:
                ++unformatted;
                std::printf("%s: not in the content layout (run cellblock fmt)\n", name.c_str());
                break;
            case content::FormattedFile::Outcome::LaidOut:
                ++unformatted;
                std::printf("%s: laid out\n", name.c_str());
                break;
            // A refused file does not stop the loop, so the others are still handled. Its errors
            // go to standard error, apart from the listing.
            case content::FormattedFile::Outcome::Refused:
                ++broken;
                std::fputs(file.errors.str().c_str(), stderr);
                break;
        }
    }
    // Refused files outweigh the rest. Files out of layout give 1 only when checking; without
    // check they have just been laid out, which is success.
    const int code = broken ? 2 : check && unformatted ? 1 : 0;
    return written(stdout, code);
}

}  // namespace cb
