/*
 * Builds the filled outline of a stroke by sweeping a three-cornered nib along the pen points.
 * moveTo() draws the first nib; lineTo() sweeps from the last drawn nib to the midpoint between
 * the two newest points, so the outline stays half a step behind; end() fills that last half.
 * drawnNib, rawNib and the start and end corner pairs carry the state between calls. Finished
 * pieces go through addPiece(), which gathers them in one path.
 */
#include "graphic/pen/fountain_pen_with_speed.h"

#include <cmath>

#include "graphic/pen/line.h"
#include "model/math_utils.h"

namespace {

double crossZ(QPointF u, QPointF w) { return u.x() * w.y() - u.y() * w.x(); }

bool complete(const FountainPenWithSpeed::Nib& nib) {
    return nib[0].has_value() && nib[1].has_value() && nib[2].has_value();
}

FountainPenWithSpeed::NibPoints pointsOf(const FountainPenWithSpeed::Nib& nib) {
    return {*nib[0], *nib[1], *nib[2]};
}

FountainPenWithSpeed::Nib nibFrom(const FountainPenWithSpeed::NibPoints& p) { return {p[0], p[1], p[2]}; }

QPointF midpoint(QPointF a, QPointF b) { return (a + b) / 2.0; }

}  // namespace

FountainPenWithSpeed::NibPoints FountainPenWithSpeed::nibOf(const PenPoint& p) const {
    const QPointF c = toPixel(p.point);
    // Half the width, scaled by pressure. Width 10 with pressure 0.5 gives 2.5; missing or zero
    // pressure gives the full 5.
    const double h = (p.pressure && *p.pressure > 0) ? *p.pressure * penWidth / 2 : penWidth / 2;
    return {QPointF(c.x() - h, c.y() - h), QPointF(c.x() - 0.65 * h, c.y() + 0.65 * h),
            QPointF(c.x() + 0.15 * h, c.y() + 0.15 * h)};
}

// Picks the two corners of `a` that bound the sweep towards `b`. An edge counts when the matching
// corner of `b` lies on its inner side, and adjoining edges merge into their outer ends. For nibs
// with h = 10, a move of 10 to the right gives cross products -165, 50 and 115: only edge 0
// counts, so the pair is {0, 1}. Identical nibs give no edge and {-1, -1}.
std::pair<int, int> FountainPenWithSpeed::getSelectedLineIndex(const NibPoints& a, const NibPoints& b) {
    bool facing[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        facing[i] = crossZ(a[j] - a[i], b[i] - a[i]) < 0;  // NaN never faces
    }
    const int mask = (facing[0] ? 1 : 0) | (facing[1] ? 2 : 0) | (facing[2] ? 4 : 0);
    switch (mask) {
        case 1:
            return {0, 1};
        case 2:
            return {1, 2};
        case 4:
            return {2, 0};
        case 3:
            return {0, 2};
        case 5:
            return {2, 1};
        case 6:
            return {1, 0};
        case 7:
            return {2, 1};
        default:
            return {-1, -1};
    }
}

double FountainPenWithSpeed::getLineLength(QPointF a, QPointF b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

void FountainPenWithSpeed::addPiece(const QPainterPath& piece) {
    // The control points enclose the curve, so this cheap test drops no visible piece. A culled
    // piece is not kept in lastToDrawPaths either.
    if (cullRect && !piece.controlPointRect().intersects(*cullRect)) return;
    path.addPath(piece);
    if (keepPieces) lastToDrawPaths.append(piece);
}

void FountainPenWithSpeed::addTriangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath t;
    t.setFillRule(Qt::WindingFill);
    t.moveTo(a);
    t.lineTo(b);
    t.lineTo(c);
    t.closeSubpath();
    addPiece(t);
}

DirtyRect FountainPenWithSpeed::moveTo(const PenPoint& p) {
    // Clears what the previous stroke left, or its last nib would be joined to this one.
    startLineIndex0 = startLineIndex1 = endLineIndex0 = endLineIndex1 = -1;
    rawNib = Nib{};
    const NibPoints c = nibOf(p);
    // A rounded, slanted nib.
    QPainterPath nib;
    nib.setFillRule(Qt::WindingFill);
    nib.moveTo(c[0]);
    nib.quadTo(QPointF(c[0].x(), c[1].y()), c[1]);
    nib.quadTo(QPointF(c[2].x(), c[1].y()), c[2]);
    nib.quadTo(QPointF(c[2].x(), c[0].y()), c[0]);
    nib.closeSubpath();
    addPiece(nib);
    drawnNib = nibFrom(c);
    return DirtyRect::fromRect(nib.boundingRect());
}

DirtyRect FountainPenWithSpeed::lineTo(const PenPoint& p) {
    // Without a start there is no nib to sweep from: the point starts the stroke.
    if (!complete(drawnNib)) return moveTo(p);
    const NibPoints q = nibOf(p);
    // The first point after the start is only stored, because a midpoint needs two points.
    if (!complete(rawNib)) {
        rawNib = nibFrom(q);
        return {};
    }
    const NibPoints d = pointsOf(drawnNib);
    const NibPoints r = pointsOf(rawNib);
    NibPoints n;
    // With points at 0, 10 and 20 the nib is swept from 0 to 15, bending around 10; a next point
    // at 30 continues from 15 to 25.
    for (int i = 0; i < 3; ++i) n[i] = midpoint(r[i], q[i]);

    const auto [a, b] = getSelectedLineIndex(d, r);
    // No direction can be told, for instance when the point repeats. The newest point replaces the
    // stored one and drawnNib stays, so the next piece starts from the same place.
    if (a < 0 || b < 0) {
        rawNib = nibFrom(q);
        return {};
    }
    const auto [e, f] = getSelectedLineIndex(r, n);
    if (e < 0 || f < 0) {
        rawNib = nibFrom(q);
        return {};
    }

    QPainterPath piece;
    piece.setFillRule(Qt::WindingFill);
    if (MathUtils::_intersect3(d[a], d[b], n[e], n[f])) {
        // The two pairs cross: a quadrilateral with them as diagonals.
        piece.moveTo(d[a]);
        // Either order makes the outline turn the same way. Under a winding fill, opposite turns
        // could cancel where pieces overlap.
        if (crossZ(d[b] - d[a], n[e] - d[a]) < 0) {
            piece.lineTo(n[f]);
            piece.lineTo(d[b]);
            piece.lineTo(n[e]);
        } else {
            piece.lineTo(n[e]);
            piece.lineTo(d[b]);
            piece.lineTo(n[f]);
        }
        piece.closeSubpath();
    } else {
        piece.moveTo(d[a]);
        piece.lineTo(d[b]);
        // The curve should leave along d[b] to r[b] and arrive along r[f] to n[f], so its control
        // point is where those two lines cross.
        const auto x = Line(d[b], r[b]).getCrossPoint(Line(r[f], n[f]));
        if (r[b] == r[f] || !x) {
            piece.quadTo(r[b], n[f]);
        } else if (getLineLength(*x, d[b]) > 6) {
            piece.cubicTo(d[b], d[f], n[f]);
        } else {
            piece.quadTo(*x, n[f]);
        }
        piece.lineTo(n[e]);
        // The opposite side, drawn back from n[e] to d[a], with r[a] as control point when there
        // is no usable crossing.
        const auto c = Line(d[a], r[a]).getCrossOnLine(Line(r[e], n[e]));
        if (r[a] == r[e] || !c) {
            piece.quadTo(r[a], d[a]);
        } else {
            piece.quadTo(*c, d[a]);
        }
        piece.closeSubpath();
    }
    addPiece(piece);

    // The previous piece ended on another pair: fill the joint with the whole old nib.
    if (endLineIndex0 >= 0 && endLineIndex1 >= 0) {
        // The order within a pair is ignored, so {0, 1} and {1, 0} need no joint.
        const bool samePair =
            (endLineIndex0 == a && endLineIndex1 == b) || (endLineIndex0 == b && endLineIndex1 == a);
        if (!samePair) addTriangle(d[0], d[1], d[2]);
    }

    // Stored only now, since the joint test above needs the previous piece's pair.
    endLineIndex0 = e;
    endLineIndex1 = f;
    startLineIndex0 = a;
    startLineIndex1 = b;
    drawnNib = nibFrom(n);
    rawNib = nibFrom(q);
    return DirtyRect::fromRect(piece.boundingRect());
}

void FountainPenWithSpeed::end() {
    // The end pair is set only once lineTo() has drawn a piece, so a start followed by a single
    // point gets no tail.
    if (!complete(rawNib) || !complete(drawnNib) || endLineIndex0 < 0 || endLineIndex1 < 0) return;
    const NibPoints d = pointsOf(drawnNib);
    const NibPoints r = pointsOf(rawNib);
    const int e = endLineIndex0;
    const int f = endLineIndex1;
    if (startLineIndex0 != e || startLineIndex1 != f) addTriangle(d[e], d[f], d[(f + 1) % 3]);
    // The tail covers the last half-step and rounds it off beyond the last point.
    const QPointF te = r[e] + (r[e] - d[e]);
    const QPointF tf = r[f] + (r[f] - d[f]);
    QPainterPath tail;
    tail.setFillRule(Qt::WindingFill);
    tail.moveTo(d[e]);
    tail.lineTo(d[f]);
    tail.lineTo(r[f]);
    // The control points mirror d through r. With d at 15 and r at 20 they lie at 25, and the
    // curve bulges to 23.75.
    tail.cubicTo(tf, te, r[e]);
    tail.lineTo(d[e]);
    tail.closeSubpath();
    addPiece(tail);
}

// The given point is not used: the tail finishes at the last nib passed to lineTo().
void FountainPenWithSpeed::endWithPoint(const PenPoint&) { end(); }
