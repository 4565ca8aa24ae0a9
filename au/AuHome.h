// The Audio Unit adaptor: the unit and its view on our Audio Unit and CoreFoundation
// layers (platform/au, platform/cf), driving the plug-in through its VST effect record
// (platform/vst) only.
#pragma once
