// The reverb product layer: the effect's parameters, programs and editor on the
// framework, and the plug-in's entry point. The only code that names the reverb graphs
// (reverb/graphs).
#pragma once
