// Kept for the settings store's include; the declaration is platform/regular_file.h.
#pragma once

#include "platform/regular_file.h"
