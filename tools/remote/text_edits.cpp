/*
 * Compiles string values against a show's source on a worker thread, so that the caller never
 * waits for a compile. post hands over one job, run passes it to work with the mutex released, and
 * take fetches the result. The mutex guards job_, result_ and stopping_; editor_ is used by the
 * worker alone and keeps its text from job to job.
 */
#include "text_edits.h"

#include <stdlib.h>

#include <fstream>

#include "core/stream_reader.h"
#include "remote_control.h"
#include "show_source.h"
#include "source_address.h"

namespace qf::remote {

namespace fs = std::filesystem;

// naming is kept by reference and read when the first job comes, so its owner must destroy this
// object before changing it, as RemoteControl does.
TextEdits::TextEdits(const ShowNaming& naming) : naming_(naming), thread_([this] { run(); }) {}

TextEdits::~TextEdits() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Only after the join, since the worker may still be using the folder.
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

void TextEdits::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(job);
    }
    wake_.notify_all();
}

bool TextEdits::busy() const {
    std::lock_guard lock(mutex_);
    return job_.has_value() || result_.has_value();
}

std::optional<TextEdits::Result> TextEdits::take() {
    std::lock_guard lock(mutex_);
    std::optional<Result> result = std::move(result_);
    // Moving from an optional leaves it engaged, so without the reset busy would stay true and run
    // would take no further job.
    result_.reset();
    return result;
}

void TextEdits::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (job_ && !result_); });
        if (stopping_) return;
        // Copied, not moved: job_ stays set while work runs, and is cleared under the same lock
        // that stores the result, so busy has no gap between the two.
        const Job job = *job_;
        lock.unlock();
        Result result = work(job);
        lock.lock();
        result_ = std::move(result);
        job_.reset();
    }
}

// A stream has no text of its own: its decompiled source stands in, with the PNGs of its raw
// bitmaps beside it in a folder of its own.
void TextEdits::openSource() {
    if (naming_.stream.empty()) {
        editor_.emplace(naming_.text, naming_.file);
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "quillfen-osc-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for the decompiled stream in " +
                                 fs::temp_directory_path().string());
    // mkdtemp has replaced the X's in place. folder_ is set only on success, so the destructor
    // removes nothing that was not made here.
    folder_ = pattern;
    const authoring::DecompiledShow show = authoring::decompileStream(naming_.stream, "stream");
    for (const auto& png : show.pngs)
        std::ofstream(folder_ / png.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()),
                   static_cast<std::streamsize>(png.bytes.size()));
    editor_.emplace(show.source, folder_ / "stream.yaml");
}

// Live values are only numbers and names already checked, but an edit the text cannot take
// (a value an alias shares) must not keep the others out.
void TextEdits::bringIn(const std::vector<authoring::Assignment>& edits) {
    if (edits.empty()) return;
    try {
        editor_->apply(editor_->set(edits));
    } catch (const std::exception&) {
        // One refused edit fails the whole batch, so each is tried alone, in order: of three with
        // the second refused, the first and third still get in.
        for (const authoring::Assignment& edit : edits) {
            try {
                editor_->apply(editor_->set({edit}));
            } catch (const std::exception&) {
            }
        }
    }
}

TextEdits::Result TextEdits::work(const Job& job) {
    Result result{job.target, job.value, {}, {}, {}};
    try {
        if (!editor_) openSource();
        bringIn(job.before);
        // The new text is not applied to editor_: an accepted value comes back in the next job's
        // before list, through RemoteControl::collect.
        const std::string text = editor_->textAfter(editor_->set({job.value}));
        const std::vector<uint8_t> stream = authoring::compileShow(text, editor_->file());
        const authoring::StreamModel model = authoring::readStreamModel(stream);
        const ValueTarget& t = job.target;
        if (t.clip)
            result.clip = model.tracks.at(t.track).at(t.clipIndex);
        else
            result.record = std::get<authoring::StreamParameter>(
                model.main.nodes.at(static_cast<size_t>(t.item - 1)).fields.at(t.field).value);
    } catch (const authoring::SourceError& e) {
        result.fault = e.message();
    } catch (const std::exception& e) {
        result.fault = job.value.address + ": " + e.what();
    }
    return result;
}

}  // namespace qf::remote
