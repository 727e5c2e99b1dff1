#pragma once
// The configuration: settings, their key table and defaults, and the file.
#include "frame/config_file.h"
#include "frame/config_table.h"
