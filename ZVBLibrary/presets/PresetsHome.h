// Preset management of the framework: the preset list, the preset folders and their
// files, importing and exporting banks. Builds on the framework core (ZVBLibrary/).
#pragma once
