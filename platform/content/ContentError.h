#pragma once
// Located content problems: every refusal reads `file: /json/pointer: what is wrong`, and a loader
// collects all problems of a file before it gives up, so an author fixes them in one pass.

#include <string>
#include <vector>

#include "platform/core/MessageText.h"

namespace cb {

struct ContentError {
    std::string file;     // as the author names it, relative to the content folder where possible
    std::string pointer;  // RFC 6901 JSON pointer into the file; "" for the whole document
    std::string message;

    // The file and the pointer come from content (an include's name, an object's key): shown cut
    // and escaped like any outside text.
    std::string str() const {
        return textForMessage(file, kShownNameBytes) + ": " +
               (pointer.empty() ? "/" : textForMessage(pointer, kShownNameBytes)) + ": " + message;
    }
    static constexpr std::size_t kShownNameBytes = 200;
};

class ContentErrors {
public:
    explicit ContentErrors(std::string file = {}) : file_(std::move(file)) {}

    void add(const std::string& pointer, std::string message) {
        errors_.push_back({file_, pointer, std::move(message)});
    }
    void add(ContentError error) { errors_.push_back(std::move(error)); }
    void append(const ContentErrors& other) {
        errors_.insert(errors_.end(), other.errors_.begin(), other.errors_.end());
    }

    bool empty() const { return errors_.empty(); }
    std::size_t size() const { return errors_.size(); }
    const std::vector<ContentError>& all() const { return errors_; }
    const std::string& file() const { return file_; }
    // One problem a line.
    std::string str() const {
        std::string out;
        for (const auto& e : errors_) out += e.str() + "\n";
        return out;
    }

    // Escapes a key for use as one JSON pointer segment.
    static std::string escape(const std::string& key) {
        std::string out;
        for (char c : key) {
            if (c == '~') out += "~0";
            else if (c == '/') out += "~1";
            else out += c;
        }
        return out;
    }

private:
    std::string file_;
    std::vector<ContentError> errors_;
};

}  // namespace cb
