#pragma once
#include "low/Good.h"
#include "side/S.h"
