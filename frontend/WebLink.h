#pragma once
// Opening a web page from a button: the store pages, the privacy policy, advert icons.
//
// - The address goes to the engine's WebOpener service, which opens only http and https
//   addresses and logs every request. The program's host always provides one; an engine without
//   it opens nothing and logs one warning.
// - The caller neither waits for nor checks the result.

#include <string_view>

namespace cb {

class Engine;

class WebLink {
public:
    static void open(Engine& engine, std::string_view address);
};

}  // namespace cb
