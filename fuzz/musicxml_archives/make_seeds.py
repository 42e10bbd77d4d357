#!/usr/bin/python3
"""Writes the seed corpus of the compressed MusicXML target.

    /usr/bin/python3 fuzz/musicxml_archives/make_seeds.py fuzz/musicxml_archives/corpus

Archives are made with Python's zipfile as the format describes them: the
uncompressed "mimetype" entry first, META-INF/container.xml naming the score
by its full-path, the score deflated or stored; and the damaged forms a
reader meets: no container, a container naming a missing entry, two root
files, a container that is not XML, an archive cut short.
"""

import io
import pathlib
import sys
import zipfile

SCORE = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
         b'<score-partwise version="3.1"><part-list><score-part id="P1"><part-name>Music</part-name>'
         b'</score-part></part-list><part id="P1"><measure number="1"><attributes><divisions>1</divisions>'
         b'<key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>'
         b'<clef><sign>G</sign><line>2</line></clef></attributes><note><pitch><step>C</step>'
         b'<octave>4</octave></pitch><duration>4</duration><type>whole</type></note></measure>'
         b'</part></score-partwise>\n')


def container(*rootfiles):
    files = ''.join('<rootfile full-path="%s"%s/>' % (path, ' media-type="%s"' % kind if kind else '')
                    for path, kind in rootfiles)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<container><rootfiles>%s</rootfiles></container>\n'
            % files).encode()


def archive(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w') as z:
        for name, data in entries:
            z.writestr(name, data, compress_type=zipfile.ZIP_STORED if name == 'mimetype' else method)
    return buffer.getvalue()


MEDIA = 'application/vnd.recordare.musicxml+xml'
SEEDS = {
    'container-and-score.mxl': archive([('mimetype', b'application/vnd.recordare.musicxml'),
                                        ('META-INF/container.xml', container(('score.musicxml', MEDIA))),
                                        ('score.musicxml', SCORE)]),
    'stored-score.mxl': archive([('META-INF/container.xml', container(('a/score.xml', None))),
                                 ('a/score.xml', SCORE)], zipfile.ZIP_STORED),
    'no-container-one-score.mxl': archive([('score.xml', SCORE)]),
    'no-container-two-scores.mxl': archive([('one.xml', SCORE), ('two.xml', SCORE)]),
    'container-names-missing-score.mxl': archive([('META-INF/container.xml', container(('gone.xml', MEDIA))),
                                                  ('score.xml', SCORE)]),
    'pdf-before-score.mxl': archive([('META-INF/container.xml',
                                      container(('score.pdf', 'application/pdf'), ('score.xml', MEDIA))),
                                     ('score.pdf', b'%PDF-1.4\n'), ('score.xml', SCORE)]),
    'container-not-xml.mxl': archive([('META-INF/container.xml', b'<container><rootfiles>'),
                                      ('score.xml', SCORE)]),
    'score-not-well-formed.mxl': archive([('score.xml', SCORE[:200])]),
}
SEEDS['cut-short.mxl'] = SEEDS['container-and-score.mxl'][:-40]


def main(folder):
    out = pathlib.Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (out / name).write_bytes(data)


if __name__ == '__main__':
    main(sys.argv[1])
