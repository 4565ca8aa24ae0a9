// The DSP block library in one include: every block class a graph is built from.
#pragma once

#include "engine/blocks/VXAllpassSparse.h"
#include "engine/blocks/VXDelay.h"
#include "engine/blocks/VXDownFir.h"
#include "engine/blocks/VXGain.h"
#include "engine/blocks/VXGainMatrix.h"
#include "engine/blocks/VXIirFilter.h"
#include "engine/blocks/VXMemoryStream.h"
#include "engine/blocks/VXMultitapDelay.h"
#include "engine/blocks/VXNoiseInjector.h"
#include "engine/blocks/VXOscil.h"
#include "engine/blocks/VXParmCombiner.h"
#include "engine/blocks/VXParms2Audio.h"
#include "engine/blocks/VXReverbFilter.h"
#include "engine/blocks/VXUpFir.h"
