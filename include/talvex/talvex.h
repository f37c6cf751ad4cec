/* The whole Talvex interface. */
#pragma once

#include "export.h"
#include "kinds.h"
#include "modes.h"
#include "result_word.h"
#include "results.h"
#include "version.h"

#include "gl.h"
#include "jix.h"
#include "typ.h"
#include "typ_instances.h"
#include "gen.h"
#include "sfc.h"
#include "iea.h"
#include "iec.h"
#include "em.h"
#include "lst.h"
#include "baf.h"
#include "isa.h"
#include "es.h"
#include "tsk.h"
