#pragma once
// The built-in bank: one outer chunk in the framework's chunk format holding a bank of
// 56 programs (the 36 factory programs, then 20 named "Default"). tools/defaultbank-gen
// writes it into product/bank/DefaultChunk.cpp, in the form the editor's bank-as-source
// export writes.

#include "ZVBLibrary/zvbstdinc.h"

inline constexpr int kDefaultBankChunkSize = 32287;

extern "C" unsigned char g_DefaultBankChunk[kDefaultBankChunkSize];

// Loads g_DefaultBankChunk into the effect as a bank (its setChunk); the effect keeps as
// many programs as it has. Main thread, when the effect opens.
extern "C" void KVCALL SendDefaultBankChunk(ZVBAudioEffectX* pEffect);
