#pragma once
// The readers of typed numbers live with the text entry; the parameter dialogs include them
// from here.
#include "controls/entry/TypedNumbers.h"
