#pragma once

// Every fixture layer at once, for a test that spans them (quendra_testsupport). A test of one
// layer includes that layer's header and links only its library (tests/CMakeLists.txt).
#include "corefixtures.h"
#include "countingmeter.h"
#include "lexiconfixtures.h"
#include "loopback.h"
#include "mariadbfixtures.h"
#include "windowfixtures.h"
