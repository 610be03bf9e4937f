/* Speaks one full-context label file with the voice's own models, with her
 * pitch, her vocal tract and her intonation set apart, for make_voice.py.
 *
 *   hts_perform VOICE.htsvoice LABELS OUT.wav [option value]...
 *
 * The label file carries each phone's start and end (in 100 ns units), and
 * the phones are spoken exactly that long. Options:
 *   -a ALPHA    all-pass constant: below the voice's own, a shorter vocal tract
 *   -fm ST      pitch raised by ST semitones in the model, formants untouched
 *   -jf W       weight of the pitch's global variance: above 1, wider intonation
 *   -jm W       the same for the spectrum
 *   -b BETA     postfilter: firmer formants
 *   -c FILE     the line's tune: "ms semitones" pairs, one a line (linear
 *               between them), in place of the read sentence's falling
 *               phrase line; the voice's own accents stay on it
 *   -k K        how much of the voice's own accents stay (1: all of them)
 *   -l N        a smoother vocal tract: the mel-cepstrum's coefficients past
 *               N taper off to none at 2N (the breath layer's envelope)
 *   -h FILE     breaths: "from to" ms spans, one a line, spoken unvoiced
 *   -v N        voiced runs shorter than N frames are spoken unvoiced
 *   -u U        voicing threshold: 1 speaks every frame unvoiced (a whisper
 *               with the same timing and vocal tract, for breath)
 *   -g DB       volume
 *   -of FILE    the generated log F0, one value per 5 ms frame (0: unvoiced)
 *
 * Build: cc -O2 -o hts_perform hts_perform.c -lHTSEngine -lm
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <HTS_engine.h>

#define MAX_KNOTS 4096

static int knot_count;
static double knot_ms[MAX_KNOTS], knot_st[MAX_KNOTS];

static int read_contour(const char *path)
{
   FILE *f = fopen(path, "r");
   if (!f)
      return 0;
   while (knot_count < MAX_KNOTS && fscanf(f, "%lf %lf", &knot_ms[knot_count], &knot_st[knot_count]) == 2)
      knot_count++;
   fclose(f);
   return knot_count > 0;
}

static double contour_at(double ms)
{
   int i;
   if (knot_count == 0)
      return 0.0;
   if (ms <= knot_ms[0])
      return knot_st[0];
   for (i = 1; i < knot_count; i++)
      if (ms <= knot_ms[i]) {
         double t = (ms - knot_ms[i - 1]) / (knot_ms[i] - knot_ms[i - 1]);
         return knot_st[i - 1] + t * (knot_st[i] - knot_st[i - 1]);
      }
   return knot_st[knot_count - 1];
}

/* Breath is not shaped by each narrow resonance of the vowel the way the
 * voice is: its envelope keeps the vowel's broad shape and loses the fine
 * peaks and troughs, the high coefficients of the mel-cepstrum. */
static void smooth_envelope(HTS_PStream *mcp, double from)
{
   size_t i, m;
   for (i = 0; i < mcp->length; i++)
      for (m = 1; m < mcp->vector_length; m++) {
         double t = (m - from) / from, w = m <= from ? 1.0 : t >= 1.0 ? 0.0 : 0.5 + 0.5 * cos(M_PI * t);
         mcp->par[i][m] *= w;
      }
}

/* Speaks the marked frames unvoiced. The pitch stream keeps rows for the
 * voiced frames only, so the rows of the frames that stay voiced move up;
 * they are swapped, not copied, so every row is still owned. */
static void unvoice(HTS_PStream *lf0, size_t frames, const char *mark)
{
   size_t i, k = 0, w = 0;
   for (i = 0; i < frames; i++) {
      if (!lf0->msd_flag[i])
         continue;
      if (mark[i])
         lf0->msd_flag[i] = FALSE;
      else {
         double *row = lf0->par[w];
         lf0->par[w++] = lf0->par[k];
         lf0->par[k] = row;
      }
      k++;
   }
   lf0->length = w;
}

/* A voiced run of a frame or two inside a breath is no vowel: its few
 * pulses through a breath's wide-open envelope are heard as a click. */
static void mark_short_voicing(const HTS_PStream *lf0, size_t frames, size_t shortest, char *mark)
{
   size_t i = 0, m;
   while (i < frames) {
      size_t run = 0;
      while (i + run < frames && lf0->msd_flag[i + run])
         run++;
      if (run > 0 && run < shortest)
         for (m = 0; m < run; m++)
            mark[i + m] = 1;
      i += run ? run : 1;
   }
}

/* Frames in the "from to" ms spans of the file, one a line: breaths the
 * line wants heard as breath, where the model would voice them. */
static int mark_spans(const char *path, size_t frames, double frame_ms, char *mark)
{
   double from, to;
   size_t i;
   FILE *f = fopen(path, "r");
   if (!f)
      return 0;
   while (fscanf(f, "%lf %lf", &from, &to) == 2)
      for (i = 0; i < frames; i++)
         if ((i + 0.5) * frame_ms >= from && (i + 0.5) * frame_ms < to)
            mark[i] = 1;
   fclose(f);
   return 1;
}

int main(int argc, char **argv)
{
   HTS_Engine engine;
   char *voice;
   const char *lf0_out = NULL;
   FILE *out;
   HTS_PStream *lf0;
   size_t i, k;
   double frame_ms, keep = 1.0, lifter = 0.0;
   size_t shortest_voicing = 0;
   const char *breaths = NULL;
   char *mark;

   if (argc < 4 || (argc - 4) % 2) {
      fprintf(stderr, "usage: hts_perform VOICE LABELS OUT.wav [option value]...\n");
      return 2;
   }
   HTS_Engine_initialize(&engine);
   voice = argv[1];
   if (!HTS_Engine_load(&engine, &voice, 1)) {
      fprintf(stderr, "hts_perform: cannot load %s\n", voice);
      return 1;
   }
   HTS_Engine_set_phoneme_alignment_flag(&engine, TRUE);
   for (i = 4; i + 1 < (size_t) argc; i += 2) {
      const char *opt = argv[i];
      double v = atof(argv[i + 1]);
      if (!strcmp(opt, "-a"))
         HTS_Engine_set_alpha(&engine, v);
      else if (!strcmp(opt, "-fm"))
         HTS_Engine_add_half_tone(&engine, v);
      else if (!strcmp(opt, "-jf"))
         HTS_Engine_set_gv_weight(&engine, 1, v);
      else if (!strcmp(opt, "-jm"))
         HTS_Engine_set_gv_weight(&engine, 0, v);
      else if (!strcmp(opt, "-b"))
         HTS_Engine_set_beta(&engine, v);
      else if (!strcmp(opt, "-k"))
         keep = v;
      else if (!strcmp(opt, "-h"))
         breaths = argv[i + 1];
      else if (!strcmp(opt, "-v"))
         shortest_voicing = (size_t) v;
      else if (!strcmp(opt, "-l"))
         lifter = v;
      else if (!strcmp(opt, "-u"))
         HTS_Engine_set_msd_threshold(&engine, 1, v);
      else if (!strcmp(opt, "-g"))
         HTS_Engine_set_volume(&engine, v);
      else if (!strcmp(opt, "-c")) {
         if (!read_contour(argv[i + 1])) {
            fprintf(stderr, "hts_perform: no contour in %s\n", argv[i + 1]);
            return 1;
         }
      } else if (!strcmp(opt, "-of"))
         lf0_out = argv[i + 1];
      else {
         fprintf(stderr, "hts_perform: unknown option %s\n", opt);
         return 2;
      }
   }
   if (!HTS_Engine_generate_state_sequence_from_fn(&engine, argv[2])) {
      fprintf(stderr, "hts_perform: cannot read the labels %s\n", argv[2]);
      return 1;
   }
   if (!HTS_Engine_generate_parameter_sequence(&engine)) {
      fprintf(stderr, "hts_perform: parameter generation failed\n");
      return 1;
   }
   frame_ms = 1000.0 * HTS_Engine_get_fperiod(&engine) / HTS_Engine_get_sampling_frequency(&engine);
   lf0 = &engine.pss.pstream[1];
   mark = calloc(engine.pss.total_frame, 1);
   if (!mark)
      return 1;
   if (breaths && !mark_spans(breaths, engine.pss.total_frame, frame_ms, mark)) {
      fprintf(stderr, "hts_perform: cannot read the breaths %s\n", breaths);
      return 1;
   }
   if (shortest_voicing > 1) {
      /* Runs are judged once the breaths are out of them. */
      unvoice(lf0, engine.pss.total_frame, mark);
      mark_short_voicing(lf0, engine.pss.total_frame, shortest_voicing, mark);
   }
   unvoice(lf0, engine.pss.total_frame, mark);
   free(mark);
   /* The contour replaces the phrase line of a read sentence: the
    * trajectory's straight-line trend over the voiced frames (the fall of
    * a statement) is taken out, its accents are kept at the weight -k
    * around it, and the line's own tune is added. The pitch stream holds
    * the voiced frames only. */
   if (knot_count > 0 && lf0->length > 1) {
      double n = 0, st = 0, sv = 0, stt = 0, stv = 0, slope, mean_t;
      for (i = 0, k = 0; i < engine.pss.total_frame; i++)
         if (lf0->msd_flag[i]) {
            double t = (double) i, v = lf0->par[k++][0];
            n += 1;
            st += t;
            sv += v;
            stt += t * t;
            stv += t * v;
         }
      slope = (n * stt - st * st) > 0 ? (n * stv - st * sv) / (n * stt - st * st) : 0.0;
      mean_t = st / n;
      for (i = 0, k = 0; i < engine.pss.total_frame; i++)
         if (lf0->msd_flag[i]) {
            double trend = sv / n + slope * (i - mean_t);
            double own = lf0->par[k][0] - trend;
            lf0->par[k++][0] = sv / n + keep * own + contour_at((i + 0.5) * frame_ms) * log(2.0) / 12.0;
         }
   }
   if (lifter > 0.0)
      smooth_envelope(&engine.pss.pstream[0], lifter);
   if (!HTS_Engine_generate_sample_sequence(&engine)) {
      fprintf(stderr, "hts_perform: synthesis failed\n");
      return 1;
   }
   out = fopen(argv[3], "wb");
   if (!out)
      return 1;
   HTS_Engine_save_riff(&engine, out);
   fclose(out);
   if (lf0_out) {
      FILE *f = fopen(lf0_out, "w");
      size_t n = HTS_Engine_get_total_frame(&engine);
      if (!f)
         return 1;
      for (i = 0; i < n; i++)
         fprintf(f, "%.5f\n", HTS_Engine_get_generated_parameter(&engine, 1, i, 0));
      fclose(f);
   }
   HTS_Engine_clear(&engine);
   return 0;
}
