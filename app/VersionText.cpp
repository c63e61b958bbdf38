/*
 * Joins the build's version, or "unknown" when none is defined, to the content search's own
 * report.
 */
#include "app/VersionText.h"

#include "platform/content/ContentLocator.h"

#ifndef CELLBLOCK_VERSION
#define CELLBLOCK_VERSION "unknown"
#endif

namespace cb {

std::string versionText() {
    return std::string("cellblock ") + CELLBLOCK_VERSION + "\ncontent: " + ContentLocator::forThisProgram().str();
}

}  // namespace cb
