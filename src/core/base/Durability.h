#pragma once

namespace tallivo {

// When a whole file reaches the disk: at once (the file and its folder synced before commit returns), or with
// the next sync of its disk by a caller that writes many files and syncs once for all of them. Named: its bytes
// synced before the rename, so that the name never stands for an empty file, and the rename made durable by the
// caller's next sync of the same folder, which comes before anything relies on the file.
enum class Durability { Now, Deferred, Named };

} // namespace tallivo
