// Folders of the tests in the temporary folder (TMPDIR, else /tmp), so that a
// test run can be pointed at a folder of its own and checked to leave it as
// it found it.
#pragma once

#include <string>

namespace tvtest {

// A new folder <temporary folder>/<prefix>-XXXXXX (mkdtemp); empty when it
// cannot be made. The test removes it.
std::string makeTempFolder(const char* prefix);

// The temporary folder the tests' folders are made in.
std::string tempBase();

}  // namespace tvtest
