/*
 * Builds the compound document in a memory sink: an OLE2 storage over the sink, one child stream
 * in it, and the stream bytes plus zero padding written to the child. The child and the storage
 * are closed before the sink's bytes are copied out. Each libgsf object is held in a GsfPtr, so a
 * throw at any step releases what was already made.
 */
#include "platform/xls/CompoundFile.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include <memory>

#include "platform/xls/Errors.h"

namespace platform::xls {

namespace {

constexpr size_t kMinimumStreamSize = 4096;

// Owns one reference to a libgsf object.
struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, Unref>;

[[noreturn]] void ThrowContainerError() {
  throw WorkbookError("Не удалось построить составной документ книги");
}

void Close(GsfOutput* output) {
  if (!gsf_output_close(output)) ThrowContainerError();
}

}  // namespace

std::vector<uint8_t> BuildCompoundFile(const std::string& streamName,
                                       std::span<const uint8_t> stream) {
  GsfPtr<GsfOutput> sink(gsf_output_memory_new());
  {
    GsfPtr<GsfOutfile> storage(gsf_outfile_msole_new(sink.get()));
    if (!storage) ThrowContainerError();
    GsfPtr<GsfOutput> child(gsf_outfile_new_child(storage.get(), streamName.c_str(), FALSE));
    if (!child) ThrowContainerError();
    // For example, a 1000-byte stream gets 3096 zero bytes, and one of 4096 bytes or more gets
    // none.
    const std::vector<uint8_t> padding(
        stream.size() < kMinimumStreamSize ? kMinimumStreamSize - stream.size() : 0, 0);
    if (!gsf_output_write(child.get(), stream.size(), stream.data()) ||
        !gsf_output_write(child.get(), padding.size(), padding.data())) {
      ThrowContainerError();
    }
    Close(child.get());
    // Closing the storage writes its directory and closes the sink with it.
    Close(GSF_OUTPUT(storage.get()));
  }
  // The sink is closed here only if closing the storage left it open.
  if (!gsf_output_is_closed(sink.get())) Close(sink.get());
  const auto size = static_cast<size_t>(gsf_output_size(sink.get()));
  // The bytes are copied while the sink is still alive; the sink is released when this function
  // returns.
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
  return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace platform::xls
