#pragma once
// The framework's standard include header for product sources: the calling convention of
// the functions a product hands the framework, and the framework classes they name.

// Our hosts call plain C functions on every platform we build for.
#define KVCALL

namespace ZVBLibrary
{
class ZVBAudioEffectX;
}
using ZVBLibrary::ZVBAudioEffectX;
