// The walk form of the attribute texts for a caller that already holds the
// answer of the object's attribute key count (core/attr_texts_keys.h).
#pragma once

#include "attr_texts.h"
#include "../core/attr_texts_keys.h"
