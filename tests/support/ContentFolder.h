#pragma once
// A content folder written for one test: made fresh under the temp directory, filled with the
// files the test names (build list, scenes, templates, resources), opened as a ContentLibrary and
// installed in an engine, and removed with everything in it when the test is done.
//
// - Names given to write() are relative to root(); missing parent folders are made.
// - open() is called once, after the files are written; the library it opens lives as long as
//   this object, so declare the folder before the engine it is installed in (the engine goes first).
// - When the folder cannot be made, or the content does not open, the test fails (ADD_FAILURE,
//   with every located problem) and nothing is written or installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"

namespace cb::test {

using Files = std::map<std::string, std::string>;  // relative file name -> its text

class ContentFolder {
public:
    explicit ContentFolder(const Files& files = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "cellblock-content-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
        else ADD_FAILURE() << "no temporary content folder could be made at " << pattern;
        for (const auto& [name, text] : files) write(name, text);
    }
    ~ContentFolder() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }

    void write(const std::string& relativeName, const std::string& text) {
        if (root_.empty()) return;  // already reported: never write relative to the working folder
        const auto path = root_ / relativeName;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // Opens the folder's content and installs it in `engine`; false (and the test failed) when
    // it does not open.
    bool open(Engine& engine) {
        if (library_) {
            ADD_FAILURE() << "the test content is already open";
            return false;
        }
        if (root_.empty()) return false;
        library_ = ContentLibrary::open(root_, errors_);
        if (!library_) {
            ADD_FAILURE() << "the test content did not open: " << errors_.str();
            return false;
        }
        library_->install(engine);
        return true;
    }

    // Null until open() has succeeded.
    ContentLibrary* library() const { return library_.get(); }
    const ContentErrors& errors() const { return errors_; }

private:
    std::filesystem::path root_;
    ContentErrors errors_;
    std::unique_ptr<ContentLibrary> library_;
};

}  // namespace cb::test
