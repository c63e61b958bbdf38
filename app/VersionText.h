#pragma once
// What `cellblock --version` prints: the version, then where this program finds its content, or
// each place it looked when it finds none.

#include <string>

namespace cb {

std::string versionText();

}  // namespace cb
