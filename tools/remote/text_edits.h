#pragma once

// String values for a show in play, read against its source on a thread of their own: the
// source's text is edited in memory as `quillfen set` edits a file (the same checks: the
// field's kind and limits, the new text compiling), and the one field's (or clip's) new record
// is taken from the compiled result. A compile of a large show takes tens of milliseconds; the
// frame loop never waits for one. A stream is decompiled first, into a private folder for the
// PNGs of its raw bitmaps, which goes when this does.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/stream_records.h"
#include "live_values.h"
#include "source_edit.h"
#include "source_editor.h"

namespace qf::remote {

struct ShowNaming;

class TextEdits {
public:
    struct Job {
        ValueTarget target;
        authoring::Assignment value;
        // Values changed live since the last job, brought into the text first.
        std::vector<authoring::Assignment> before;
    };
    struct Result {
        ValueTarget target;
        authoring::Assignment value;
        ParameterValueRecord record;  // a field's
        ClipRecord clip;              // a clip's
        std::string fault;            // not empty: refused, and why
    };

    // The naming must outlive this.
    explicit TextEdits(const ShowNaming& naming);
    ~TextEdits();
    TextEdits(const TextEdits&) = delete;
    TextEdits& operator=(const TextEdits&) = delete;

    // One job at a time: post only when not busy.
    void post(Job job);
    bool busy() const;
    // The finished job's result, once.
    std::optional<Result> take();

private:
    void run();
    Result work(const Job& job);
    void openSource();
    void bringIn(const std::vector<authoring::Assignment>& edits);

    const ShowNaming& naming_;      // a stream is decompiled when the first job comes
    std::filesystem::path folder_;  // the decompiled source's, removed at the end
    std::optional<authoring::SourceEditor> editor_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> job_;
    std::optional<Result> result_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above is there
};

}  // namespace qf::remote
