% Marks every engraved symbol in LilyPond's SVG output so that the
% ground-truth tool can tell what each drawn shape is (read by
% groundtruth/lilypond_svg.py).
%
% Every grob's drawing is wrapped in <g class="GrobName" ...> with:
%   data-ref      id of the score element ("e12", chord member "e12-1"), set
%                 on the music with \eid and followed from each grob to the
%                 event that caused it (stems, dots and accidentals through
%                 their note head);
%   data-staff    id of the Staff context (the score's staff number);
%   data-system   rank of the first column of the grob's system (the same on
%                 every grob of one system, rising down the score);
%   data-measure  measure the grob belongs to (bar lines and courtesy signs
%                 at the end of a line belong to the measure they end);
%   data-glyphs   names of the music-font glyphs drawn, in drawing order (one
%                 <path> each), from the grob's stencil;
%   data-dir      direction of scripts (1 above, -1 below);
%   data-grow     direction in which a hairpin opens (1 crescendo).
% Header texts are wrapped with the markup command \symbolclass.

#(define (symbol-attributes-glyphs expr)
   "Music-font glyph names in a stencil expression, in drawing order; texts
set with a text font are written as SVG <text> and are left out."
   (cond
    ((not (pair? expr)) '())
    ((eq? (car expr) 'named-glyph) (list (caddr expr)))
    ((eq? (car expr) 'utf-8-string) '())
    ((eq? (car expr) 'glyph-string)
     (map (lambda (entry) (car (last-pair entry))) (list-ref expr 5)))
    (else (let loop ((rest (cdr expr)) (acc '()))
            (if (pair? rest)
                (loop (cdr rest) (append acc (symbol-attributes-glyphs (car rest))))
                acc)))))

#(define (symbol-attributes-column grob)
   (if (ly:item? grob)
       (ly:item-get-column grob)
       (ly:spanner-bound grob LEFT)))

#(define (symbol-attributes-measure grob)
   "Measure number of a grob from the rhythmic location of its column: a bar
line, or a sign at the end of a line, at the start of measure N belongs to
measure N - 1."
   (let* ((column (symbol-attributes-column grob))
          (location (and (ly:grob? column)
                         (ly:grob-property column 'rhythmic-location #f))))
     (if (not (pair? location))
         #f
         (let ((bar (car location))
               (at-start (zero? (ly:moment-main (cdr location))))
               (break-dir (if (ly:item? grob) (ly:item-break-dir grob) 0)))
           (cond
            ((not at-start) bar)
            ((= break-dir RIGHT) bar)
            ((or (memq (grob::name grob) '(BarLine SpanBar)) (= break-dir LEFT))
             (max 1 (1- bar)))
            (else bar))))))

#(define (symbol-attributes grob staff)
   (let* ((name (grob::name grob))
          (stencil (ly:grob-property grob 'stencil #f))
          (glyphs (if (ly:stencil? stencil)
                      (symbol-attributes-glyphs (ly:stencil-expr stencil))
                      '()))
          (cause (event-cause grob))
          (ref (and cause (ly:event-property cause 'symbol-ref #f)))
          (measure (symbol-attributes-measure grob))
          (system (ly:grob-system grob))
          (system-rank (and (ly:grob? system)
                            (car (ly:grob-spanned-column-rank-interval system)))))
     (append
      (list (cons 'class (symbol->string name)))
      (if (string? ref) (list (cons 'data-ref ref)) '())
      (if staff (list (cons 'data-staff staff)) '())
      (if system-rank (list (cons 'data-system system-rank)) '())
      (if measure (list (cons 'data-measure measure)) '())
      (if (pair? glyphs) (list (cons 'data-glyphs (string-join glyphs " "))) '())
      (if (eq? name 'Script)
          (list (cons 'data-dir (ly:grob-property grob 'direction 0)))
          '())
      (if (eq? name 'Hairpin)
          (list (cons 'data-grow (ly:grob-property grob 'grow-direction 0)))
          '()))))

#(define (symbol-attributes-engraver context)
   (make-engraver
    (acknowledgers
     ((grob-interface engraver grob source)
      (let* ((staff-context (ly:context-find (ly:translator-context source) 'Staff))
             (staff-id (and staff-context (ly:context-id staff-context)))
             (staff (and (string? staff-id) (not (string-null? staff-id)) staff-id)))
        (ly:grob-set-property! grob 'output-attributes
                               (lambda (g) (symbol-attributes g staff))))))))

% \eid "e12" <note, chord, rest or lyric syllable>: the id of the score
% element, given to the event, its articulations and (with "-k" for the
% k-th member after the first) the notes of a chord.
eid =
#(define-music-function (id music) (string? ly:music?)
   (define (tag! m ref)
     (ly:music-set-property! m 'symbol-ref ref)
     (for-each (lambda (a) (ly:music-set-property! a 'symbol-ref ref))
               (ly:music-property m 'articulations)))
   (tag! music id)
   (let loop ((elements (ly:music-property music 'elements)) (k 0))
     (if (pair? elements)
         (let ((e (car elements)))
           (if (music-is-of-type? e 'note-event)
               (begin
                 (tag! e (if (= k 0) id (format #f "~a-~a" id k)))
                 (loop (cdr elements) (1+ k)))
               (begin
                 (tag! e id)
                 (loop (cdr elements) k))))))
   music)

#(define-markup-command (symbolclass layout props class arg) (string? markup?)
   "Draws ARG inside an SVG group of class CLASS."
   (let ((s (interpret-markup layout props arg)))
     (ly:make-stencil (list 'output-attributes (list (cons 'class class))
                            (ly:stencil-expr s))
                      (ly:stencil-extent s X) (ly:stencil-extent s Y))))

\layout {
  \context { \Score \consists #symbol-attributes-engraver }
}
