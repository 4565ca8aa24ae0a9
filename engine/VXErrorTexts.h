// Every failure text of the engine core, in one place.
//
// Engine failures are thrown as `const char*`. Fixed texts are thrown as they stand
// (`throw VXErr::kInvalidSampleRate;`); texts with a "%s" or "%.0f" are formatted with
// VXFormatText, which writes into one of two alternating buffers of the calling thread
// (4095 characters at most, longer results are cut). A formatted text stays valid until
// the same thread has formatted two further texts.
//
// The texts are the system's own, typos and blanks included: callers and tests compare
// them byte for byte.
#pragma once

namespace VXErr
{
// Block base
inline constexpr const char* kChannelsOutOfRange = "Number of input/output channels out of range.";
// The limits are written out in the text instead of being formatted in, so a change to the
// accepted range has to change these words too.
inline constexpr const char* kInvalidBlockSize = "The block size must be a number of frames from 1 to 65536.";
inline constexpr const char* kExecRateAfterConnect =
    "Cannot set the execution-rate after making audio-connection(s).";
inline constexpr const char* kInvalidExecutionRate = "Invalid execution-rate.";
inline constexpr const char* kChanListLengths = "nSourceChans must be equal to nDestinationChans.";
inline constexpr const char* kSourceChannelRange = "Source channel out of range.";
inline constexpr const char* kDestinationChannelRange = "Destination channel out of range.";
inline constexpr const char* kConnectionExists =
    "The specified connection already exists (at least one channel).";
inline constexpr const char* kDestinationConnected =
    "The specified destination is already connected (at least one channel).";
// Byte for byte the same text as kNoBlock further down. A catcher that compares texts cannot tell
// the two apart, while each constant can still be reworded without touching the other's callers.
inline constexpr const char* kNoSourceBlock = "An AlgoBase pointer must be provided.";
inline constexpr const char* kDestinationParmMissing = "The destination data-parameter does not exist.";
inline constexpr const char* kGliderParmShape = "Must be of data-type string, length 3.";
inline constexpr const char* kGliderParmNumbers =
    "Glider time and threshold must be finite, non-negative numbers.";
inline constexpr const char* kNotANumber = "The text does not hold a number.";

// Data-parameters
inline constexpr const char* kParmAlreadyRegisteredFmt =
    "A data-parameter of name '%s' has already been registered.";
inline constexpr const char* kParmNotRegistered = "A data-parameter of this name has not been registered.";
inline constexpr const char* kParmHasValue =
    "A data-parameter may not be unregistered, after it has been given a value.";
// The only text of this group that ends in a newline, which makes it a complete line when printed.
// The newline comes last, so it is the first thing lost if a very long name pushes the result past
// the buffer of VXFormatText.
inline constexpr const char* kUnregisterDirtyWarningFmt =
    "Warning in DataParms::UnregisterDataParm() : Unregistering parameter '%s' which is dirty.\n";
// Takes two strings, joined by a dot: "Gain" and "Min" give "(Gain.Min)". Passing only one is
// undefined behaviour, because a variadic function cannot see how many arguments it received.
inline constexpr const char* kNullPropertyFmt = "NULL-valued parameter-property is not allowed (%s.%s).";
inline constexpr const char* kPropertyType = "Illegal data-type for parameter properies.";
inline constexpr const char* kPropertyDimension = "Dimension > 1 not allowed for parameter properies.";
inline constexpr const char* kPropertyMustBeRealFmt =
    "Property '%s' must be a REAL value with at least one element.";
// This text and the next two differ mainly in the noun (parameter-property, data-parameter,
// parameter). Merging them would take away the only difference a caller comparing bytes can see.
inline constexpr const char* kNoPropertyFmt = "No parameter-property of name '%s' has been registered.";
inline constexpr const char* kNoDataParmFmt = "No data-parameter named '%s' has been registered.";
inline constexpr const char* kNoParmFmt = "No parameter of name '%s' has been registered.";
// Takes one name, unlike kNullPropertyFmt with its two, so the two formats cannot be swapped
// without changing the arguments.
inline constexpr const char* kNullValueFmt = "NULL-valued data-parameter is not allowed (%s).";
inline constexpr const char* kDataTypeMismatch = "Data type mismatch.";
inline constexpr const char* kMinNotReal = "Property 'Min' is not valid for non-REAL data types.";
inline constexpr const char* kBelowMinimum = "Data below parameter minimum.";
inline constexpr const char* kMaxNotReal = "Property 'Max' is not valid for non-REAL data types.";
inline constexpr const char* kAboveMaximum = "Data above parameter maximum.";
inline constexpr const char* kNullHandler = "A handler object must be provided.";
inline constexpr const char* kDependencyCycle = "A handler dependency may not form a cycle.";

// Transmitter-parameters
inline constexpr const char* kTransmitterRegistered =
    "A transmitter-parameter of this name has already been registered.";
inline constexpr const char* kTransmitterNotRegistered =
    "A transmitter-parameter of this name has not been registered.";
inline constexpr const char* kTransmitterConnected =
    "A transmit-parameter may not be unregistered, while connections exist.";
inline constexpr const char* kNoTransmitter = "No transmitter-parameter of this name has been registered.";
// Takes the parameter name first and the reason second. The reason may itself come from
// VXFormatText: it then lies in one of the thread's buffers while this text is written to the
// other.
inline constexpr const char* kTransmitErrorFmt =
    "ERROR in TransmitterParms::TransmitParm (parmName=%s) : %s\n";
// Printed by the manager on the controlling thread for a failure its graph kept while streaming.
inline constexpr const char* kProcessErrorReport =
    "ERROR: VXAlgorithmManager: a queued change failed while streaming: %s\n";
inline constexpr const char* kNoReceiver = "A receiving block must be provided.";

// Gliders
inline constexpr const char* kUnknownGliderType = "Unknown glider type.";
inline constexpr const char* kGroupMasterUnregistered =
    "The glider-group master must be Register'ed before using it with SetGroupMaster().";
inline constexpr const char* kNoGliderFmt = "No glider of name '%s' has been registered.";

// Block administration
inline constexpr const char* kNoBlock = "An AlgoBase pointer must be provided.";
inline constexpr const char* kNoSuchBlockFmt = "The specified block (%s) does not exist.";
inline constexpr const char* kInvalidSampleRate = "Invalid sample-rate.";
inline constexpr const char* kEmptySequence = "A non-empty execution-sequence must first be set.";
inline constexpr const char* kInfrastructureFmt =
    "Block %s's infrastructure is not ready (did you set the samplerate?)";
inline constexpr const char* kNotPrepared =
    "One or more blocks are not ready to run (did you use the Prepare command?)";
// Takes a string and then a double: 44100.0 prints as "44100 Hz". An int must be converted first,
// since variadic arguments are not converted to match the format; a float is promoted to double by
// the language.
inline constexpr const char* kSampleRatePendingFmt =
    "The samplerate-callback of block %s has not yet executed; local fs = %.0f Hz";
// Only one of the two arguments may be a fresh result of VXFormatText. With both, the buffers are
// used up, and this call would write over the older argument while still reading it.
inline constexpr const char* kNotReadyFmt = "Block %s is not ready because: %s";
inline constexpr const char* kBadBlockId = "A block id must be -1 or a number from 0 to 65535.";

// Algorithm manager
inline constexpr const char* kNoStrategy =
    "ERROR: VXAlgorithmManager::SetParameter() called without defining ParameterUpdate Strategy.";
inline constexpr const char* kSetParameterNoAlgorithm =
    "ERROR: VXAlgorithmManager::SetParameter() no active (sub)algorithm has been set!";
// Adjacent literals are joined with nothing between them, so the blank after "not" is the only gap
// before "allowed."; reflowing the lines must keep it.
inline constexpr const char* kSetParameterDirectLocked =
    "ERROR: VXAlgorithmManager::SetParameterDirect(): m_bAlgoExchangeLock enganged. Parameter changes not "
    "allowed.";
inline constexpr const char* kSetModeNoAlgorithm =
    "ERROR: VXAlgorithmManager::SetMode() no active (sub)algorithm has been set!";
inline constexpr const char* kSetAlgorithmStreaming =
    "ERROR: VXAlgorithmManager::SetAlgorithm() called while Streaming. ->Not Allowed";
inline constexpr const char* kNoAlgorithmCreated =
    "ERROR: VXAlgorithmManager::SetAlgorithmDirect: No Algorithm could be set with the specific name!";
// The blank after "first." belongs to the text. An editor or formatter that trims it changes what
// a byte comparison sees.
inline constexpr const char* kSetSampleRateStreaming =
    "ERROR: VXAlgorithmManager::SetSampleRate: SetSamplerate called while streaming. Call StopStreaming() "
    "first. ";
inline constexpr const char* kStartNoStrategy =
    "ERROR: VXAlgorithmManager::StartStreaming() called without defining ParameterUpdate Strategy.";
inline constexpr const char* kStartExchanged =
    "ERROR: VXAlgorithmManager::StartStreaming() called while algorithm is exchanged";
inline constexpr const char* kStartStreaming =
    "ERROR: VXAlgorithmManager::StartStreaming() called while already streaming. call StopStreaming() first!";
inline constexpr const char* kStopExchanged = "ERROR: VXAlgorithmManager::StopStreaming() called while "
                                              "algorithm is exchanged. this is VERY unlikely to happen.";
inline constexpr const char* kStopNotStreaming =
    "ERROR: VXAlgorithmManager::StopStreaming() called while not streaming. call started streaming before?";
inline constexpr const char* kUnknownCommand =
    "ERROR: VXAlgorithmManager::ProcessCommandQueue(): unknown command while processing events!";
inline constexpr const char* kNullParameterValue =
    "ERROR: VXAlgorithmManager::SetParameter() called without a value.";
// Shares its opening words with kNoAlgorithmsRegistered and parts from it only at the full stop,
// where the other has a colon. Compare whole texts, not beginnings.
inline constexpr const char* kNoSuchAlgorithm = "The specified Algorithm does not exist.";
inline constexpr const char* kNoAlgorithmsRegistered =
    "The specified Algorithm does not exist: no algorithms are registered.";

// Command ring
inline constexpr const char* kRingFull =
    "VXRingBuffer::push_back: The ring buffer is full. Data was not written.";
// Thrown by the VXRingBuffer constructor. The ring uses one slot fewer than its capacity, so a
// capacity of 1 would leave no slots and SlotAt would divide by zero.
inline constexpr const char* kRingCapacity = "VXRingBuffer: the capacity must be at least 2 records.";

// Mode tables
inline constexpr const char* kSetModeDirectLocked =
    "ERROR: VXAlgorithmManager::SetModeDirect() called while Algorithm is being changed";
// Follows the same pattern as the algorithm texts: kNoModesRegistered begins with the same words
// and continues after a colon.
inline constexpr const char* kNoSuchMode = "The specified Mode does not exist.";
inline constexpr const char* kNoModesRegistered = "The specified Mode does not exist: no modes are registered.";

// Value stream reader: origins and messages of the exception family
inline constexpr const char* kOriginRecvVXData = "VXData* VXSocket::RecvVXData()";
// Also the origin reported when RecvLong or RecvComplex runs out of bytes, because both read
// through RecvReal. A stream cut off in a type code, dimension count or dimension therefore shows
// this origin.
inline constexpr const char* kOriginRecvReal = "double VXCoreSocket::RecvReal()";
// Reported when the bytes end before the closing NUL, even if part of the text had already
// arrived.
inline constexpr const char* kOriginRecvString = "void VXCoreSocket::RecvString(std::string&)";
// A label for GetOrigin, not a declaration the compiler checks against the method. For REAL values
// it appears from 10 elements up; RecvValue reads 9 or fewer one by one, and a short read there
// reports kOriginRecvReal.
inline constexpr const char* kOriginRecvRealArray = "void VXCoreSocket::RecvRealArray(double*, long int)";
// Raised for a dimension count of -1 or lower. A count of 0 is accepted and gives a value without
// elements.
inline constexpr const char* kProtocolNegativeDims = "Protocol Error: nDim < 0";
// Raised only after all dimensions have been read, so a stream that has a bad type code and also
// ends early reports the missing bytes instead.
inline constexpr const char* kProtocolIllegalType = "Protocol Error: Illegal data type";
// Raised at two points of RecvValue: when the dimensions alone need more bytes than are queued (3
// dimensions need 24), and when the elements do. An element count above 32 bits gets it too, even
// if the transport cannot tell how much is left.
inline constexpr const char* kProtocolTooManyElements = "Protocol Error: more elements than bytes queued";
// The outermost value has depth 0 and depth 32 is still accepted, so 33 levels can be read and the
// 34th raises this.
inline constexpr const char* kProtocolTooDeep = "Protocol Error: values nested too deeply";
// Stands in for std::bad_alloc, so that callers of RecvVXData need to catch only the VXException
// family.
inline constexpr const char* kProtocolNoMemory = "Protocol Error: out of memory";
// The catch-all for whatever is neither a VXException nor std::bad_alloc; the original exception
// is dropped, and this text is all that the caller learns.
inline constexpr const char* kProtocolFailure = "Protocol Error: the value could not be read";
inline constexpr const char* kEmptyDetail = "";
} // namespace VXErr

// Formats an engine failure text (printf conventions) into a buffer of the calling thread
// and returns it; at most 4095 characters. Any thread.
const char* VXFormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
