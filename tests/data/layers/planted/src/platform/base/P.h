#pragma once
#include "platform/ui/U.h"
