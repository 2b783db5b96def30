/*
 * Turns numbered blocks into a block file, a vector or one remembered record number. The two file
 * sinks open their file at the first Put rather than on construction, and Finish must follow the
 * last Put to bring out what is still held back. FirstBlockAfterLineSink works across two calls:
 * Continue notices the line coming up, and a later Put supplies the record number.
 */
#include "processing/block_sink.h"

#include "processing/block_file.h"

namespace cordalis::processing {

using platform::FileErrorCode;
using platform::MakeFileError;

platform::Status BlockFileSink::Put(int32_t n, const BlockRecord& block)
{
    if (failed_)
        return MakeFileError(FileErrorCode::NotOpen, path_);
    if (!window_) {
        auto opened = BlockWindow::Open(path_, true);
        if (!opened) {
            // Remembered so that later calls answer NotOpen instead of trying the path again.
            failed_ = true;
            return opened.error();
        }
        window_ = std::move(*opened);
    }
    return window_->Write(n, block);
}

platform::Status BlockFileSink::Finish()
{
    if (!window_)
        return failed_ ? MakeFileError(FileErrorCode::NotOpen, path_) : platform::Status{};
    auto closed = window_->Close();
    // With the window gone, another Put would create the file anew and empty it, so Finish comes
    // last.
    window_.reset();
    return closed;
}

platform::Status BlockRunSink::Put(int32_t n, const BlockRecord& block)
{
    if (failed_)
        return MakeFileError(FileErrorCode::NotOpen, path_);
    if (!file_) {
        auto created = BlockRunFile::Create(path_);
        if (!created) {
            failed_ = true;
            return created.error();
        }
        file_ = std::move(*created);
    }
    if (n == 1)
        header_ = block;
    return file_->Put(n, block);
}

platform::Status BlockRunSink::Finish()
{
    if (!file_)
        return failed_ ? MakeFileError(FileErrorCode::NotOpen, path_) : platform::Status{};
    return file_->Flush();
}

platform::Status MemoryBlockSink::Put(int32_t n, const BlockRecord& block)
{
    const auto held = static_cast<int32_t>(Records.size());
    // With 3 records held, 2 replaces Records[1], 4 appends, and 5 is refused because it would
    // leave a gap.
    if (n >= 1 && n <= held) {
        Records[static_cast<size_t>(n - 1)] = block;
        return {};
    }
    if (n == held + 1 && n <= MaxBlockRecords) {
        Records.push_back(block);
        return {};
    }
    return MakeFileError(FileErrorCode::BadRecord, "memory", "Record " + std::to_string(n) + " out of order");
}

bool WalkLine::IsAt(const WalkPlace& place) const
{
    if (place.MainLine != MainLine)
        return false;
    if (place.Level == 0)
        return SubLine == 0;
    return place.SubLine == SubLine && (SubNumber == 0 || place.SubNumber == SubNumber);
}

platform::Status FirstBlockAfterLineSink::Put(int32_t n, const BlockRecord& /*block*/)
{
    // If the line puts records 5 and 6, 5 stays: Continue can stop the walk only before the next
    // line.
    if (reached_ && record_ == 0 && n > 1)
        record_ = n;
    return {};
}

bool FirstBlockAfterLineSink::Continue(const WalkPlace& place)
{
    if (record_ != 0)
        return false;
    if (!reached_)
        reached_ = line_.IsAt(place);
    return true;
}

} // namespace cordalis::processing
