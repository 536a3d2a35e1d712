// Prints where the platform's C compiler puts the fields of libmad's records the assets' check
// reads.
#include <cstddef>
#include <cstdio>
#include <mad.h>

#define FIELD(record, field)                                                                       \
    std::printf("%s.%s %zu\n", #record, #field, offsetof(struct record, field))
#define SIZE(record) std::printf("%s %zu\n", #record, sizeof(struct record))

int main() {
    FIELD(mad_stream, error);
    FIELD(mad_stream, options);
    FIELD(mad_stream, md_len);
    SIZE(mad_stream);
    FIELD(mad_frame, overlap);
    SIZE(mad_frame);
    FIELD(mad_synth, pcm);
    SIZE(mad_synth);
    FIELD(mad_pcm, length);
    FIELD(mad_pcm, samples);
    return 0;
}
