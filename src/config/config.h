#pragma once
// The configuration: settings, their key table and defaults, and the file.
#include "config/config_file.h"
#include "config/config_table.h"
