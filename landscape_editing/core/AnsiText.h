#pragma once

// The Windows-1252 comparisons moved to platform; kept here for the landscape code's includes.
#include "platform/AnsiText.h"
