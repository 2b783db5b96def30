#include "processing/block_file.h"

#include <algorithm>

#include "system/utility.h"

namespace cordalis::processing {

using platform::FileErrorCode;
using platform::MakeFileError;

platform::Result<BlockFile> BlockFile::Open(const std::string& path, platform::RecordMode mode)
{
    sys::RecordLastFile(path);
    auto file = platform::RecordFile::Open(path, static_cast<int32_t>(BlockRecordSize), mode);
    if (!file)
        return file.error();
    return BlockFile(std::move(*file));
}

int32_t BlockFile::RecordCount()
{
    const auto header = Read(1);
    return header ? header->Ints[1] : 0;
}

platform::Result<BlockRecord> BlockFile::Read(int32_t n)
{
    const auto data = file_.Read(n);
    if (!data)
        return data.error();
    if (data->size() != BlockRecordSize)
        return MakeFileError(FileErrorCode::ReadFailed, file_.path());
    BlockRecordBytes bytes{};
    std::transform(data->begin(), data->end(), bytes.begin(), [](char c) { return static_cast<uint8_t>(c); });
    return DecodeBlock(bytes);
}

platform::Status BlockFile::Write(int32_t n, const BlockRecord& block)
{
    if (n < 1 || n > MaxBlockRecords)
        return MakeFileError(FileErrorCode::BadRecord, file_.path(),
                             "Record " + std::to_string(n) + " is beyond the limit of " +
                                 std::to_string(MaxBlockRecords) + " records of a block file");
    const BlockRecordBytes bytes = EncodeBlock(block);
    return file_.Write(n, std::string(bytes.begin(), bytes.end()));
}

platform::Result<SheetHeader> ReadBlockFileHeader(const std::string& path)
{
    auto file = BlockFile::Open(path, platform::RecordMode::Read);
    if (!file)
        return file.error();
    const auto header = file->Read(1);
    if (!header)
        return header.error();
    return ReadSheetHeader(*header);
}

} // namespace cordalis::processing
