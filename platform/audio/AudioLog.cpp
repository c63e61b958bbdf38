/*
 * Keeps audio requests in one queue, oldest at the front. Counting walks it forward, and finding
 * the latest request walks it backward and stops at the first match.
 */
#include "platform/audio/AudioLog.h"

#include "platform/core/Engine.h"

namespace cb {

const char* AudioLog::requestName(Request request) {
    switch (request) {
        case Request::Play: return "play";
        case Request::OneShot: return "one-shot";
        case Request::AtPoint: return "at point";
        case Request::Stop: return "stop";
    }
    return "?";
}

AudioLog* AudioLog::of(const Engine& engine) { return engine.service<AudioLog>(); }

void AudioLog::record(Entry entry) {
    // One entry leaves before the new one enters, so the queue stays at 10000 or fewer.
    if (entries_.size() >= kMaxEntries) {
        entries_.pop_front();
        ++dropped_;
    }
    entries_.push_back(std::move(entry));
}

std::size_t AudioLog::count(Request request, std::string_view clip) const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
        if (e.request == request && (clip.empty() || e.clip == clip)) ++n;
    return n;
}

const AudioLog::Entry* AudioLog::last(Request request, std::string_view clip) const {
    // The result points into the deque and is valid until that entry is dropped or forgotten.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->request == request && (clip.empty() || it->clip == clip)) return &*it;
    return nullptr;
}

void AudioLog::forget() {
    entries_.clear();
    dropped_ = 0;
}

}  // namespace cb
