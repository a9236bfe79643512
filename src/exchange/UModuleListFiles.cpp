/*
 * Hands out the two fixed files of the web catalogue as string literals, with no inputs and no
 * state. The style sheet styles the ids and classes the script works on. The script needs each
 * catalogue page to have loaded its geometry file first, so that a global module with rails keyed
 * by piece name exists. It draws into a canvas that it adds to the element with id canvas, and
 * writes into the elements railName and pathInfo. The page has to call load before showDetails,
 * because drawRail does nothing without the canvas that load creates.
 */
#include "UModuleListFiles.h"

// The overlay rules fit the script's canvas. detailsOverlay is 520 px wide plus 10 px padding on
// each side, 540 px in all, so a left edge at 50% pulled back by 270 px centres it, the 1 px
// borders aside. The 500 px canvas sits inside it. detailsBlanket covers the whole window behind
// it at 0.4 opacity.
std::string ModuleListStyleSheet() {
    return R"CSS(body { font-family: "Liberation Sans", Arial, sans-serif; margin: 1em 2em; color: #222; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
.subtitle { color: #666; margin-top: 0; }
.index a { margin-right: 0.4em; font-weight: bold; }
table { border-collapse: collapse; margin: 1em 0; }
caption { text-align: left; font-weight: bold; font-size: 1.2em; padding: 0.3em 0; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; vertical-align: middle; }
th { background: #eee; }
table.elements tr { cursor: pointer; }
table.elements tr:hover td { background: #f4f7ff; }
table.elements img { max-width: 160px; max-height: 90px; }
.footer { margin-top: 2em; font-size: 0.85em; color: #666; }
#detailsBlanket { position: fixed; left: 0; top: 0; width: 100%; height: 100%; background: #000; opacity: 0.4; }
#detailsOverlay { position: fixed; left: 50%; top: 5%; width: 520px; margin-left: -270px; padding: 10px;
                  background: #fff; border: 1px solid #444; }
#detailsOverlay canvas { border: 1px solid #ccc; }
.note { color: #a00; }
)CSS";
}

// The script keeps its state in the global railViewer: the piece shown, the index of the connector
// placed at the left, the canvas, the drawn shapes with their placed points, and the selected
// route (-1 for none). showDetails resets the connector and the selection for each piece.
// rotateConnector steps the connector index round modulo the count, so with three connectors it
// goes 0, 1, 2, 0.
std::string RailGeometryViewerScript() {
    // drawRail moves the chosen connector to the origin and turns everything by pi minus its
    // direction's angle, so a connector along +x (angle 0) is turned by pi and then points left.
    // An arc's centre lies r to the left of its start direction, and the arc gets one step per 3
    // degrees, at least 4: 90 degrees gives 30 steps. A 30 px margin stays free on each side, so a
    // piece 220 by 40 units gets min(440/220, 300/40) = 2 px per unit, with screen y flipped. A
    // click selects the route with a point nearest to it within 15 px, or none.
    return R"JS(// Draws one piece of the catalogue whose geometry file assigned "module":
// its routes in black, its drawn outline in grey and its connectors in red,
// the chosen connector at the left pointing left.
var railViewer = { name: null, connector: 0, canvas: null, shapes: [], selected: -1 };

function load() {
    var holder = document.getElementById('canvas');
    if (!holder) { return; }
    var c = document.createElement('canvas');
    c.width = 500;
    c.height = 360;
    c.onclick = pathClicked;
    holder.appendChild(c);
    railViewer.canvas = c;
}

function showBlock(id, on) {
    var e = document.getElementById(id);
    if (e) { e.style.display = on ? 'block' : 'none'; }
}

function showDetails(name) {
    if (typeof module === 'undefined' || !module.rails[name]) { return; }
    railViewer.name = name;
    railViewer.connector = 0;
    railViewer.selected = -1;
    document.getElementById('railName').textContent = name;
    document.getElementById('pathInfo').textContent = '';
    showBlock('detailsBlanket', true);
    showBlock('detailsOverlay', true);
    drawRail();
}

function hideDetails() {
    showBlock('detailsBlanket', false);
    showBlock('detailsOverlay', false);
}

function rotateConnector() {
    var rail = module.rails[railViewer.name];
    if (!rail || rail.connectors.length === 0) { return; }
    railViewer.connector = (railViewer.connector + 1) % rail.connectors.length;
    drawRail();
}

// Points along a segment in plan x and z; arcs turn to the left of their
// direction.
function segmentPoints(s) {
    var x = s.pos[0], z = s.pos[1], dx = s.dir[0], dz = s.dir[1];
    if (s.kind === 'lseg') { return [[x, z], [x + dx * s.l, z + dz * s.l]]; }
    if (s.kind === 'cseg') {
        var cx = x - dz * s.r, cz = z + dx * s.r;
        var start = Math.atan2(z - cz, x - cx), arc = s.a * Math.PI / 180, steps = Math.max(4, Math.ceil(Math.abs(s.a) / 3));
        var points = [];
        for (var i = 0; i <= steps; i++) {
            var t = start + arc * i / steps;
            points.push([cx + s.r * Math.cos(t), cz + s.r * Math.sin(t)]);
        }
        return points;
    }
    if (s.kind === 'poly') {
        var p = s.points.map(function (q) { return [q[0], q[1]]; });
        if (s.closed && p.length > 0) { p.push(p[0]); }
        return p;
    }
    return [];
}

function drawRail() {
    var rail = module.rails[railViewer.name], c = railViewer.canvas;
    if (!rail || !c) { return; }
    var shapes = [];
    rail.paths.forEach(function (p, i) {
        var points = [];
        p.path.forEach(function (s) { points = points.concat(segmentPoints(s)); });
        shapes.push({ kind: 'path', index: i, points: points });
    });
    rail.decoration.forEach(function (s) { shapes.push({ kind: 'decoration', points: segmentPoints(s) }); });
    // The chosen connector at the origin, pointing to the left.
    var turn = 0, ox = 0, oz = 0;
    if (rail.connectors.length > 0) {
        var k = rail.connectors[railViewer.connector];
        ox = k.pos[0]; oz = k.pos[1];
        turn = Math.PI - Math.atan2(k.dir[1], k.dir[0]);
    }
    var cos = Math.cos(turn), sin = Math.sin(turn);
    function place(q) { var x = q[0] - ox, z = q[1] - oz; return [x * cos - z * sin, x * sin + z * cos]; }
    var minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
    shapes.forEach(function (s) {
        s.placed = s.points.map(place);
        s.placed.forEach(function (q) {
            minX = Math.min(minX, q[0]); maxX = Math.max(maxX, q[0]);
            minZ = Math.min(minZ, q[1]); maxZ = Math.max(maxZ, q[1]);
        });
    });
    var connectors = rail.connectors.map(function (k) { return place(k.pos); });
    if (minX > maxX) { minX = maxX = minZ = maxZ = 0; }
    var f = Math.min((c.width - 60) / Math.max(maxX - minX, 1), (c.height - 60) / Math.max(maxZ - minZ, 1));
    var mx = (minX + maxX) / 2, mz = (minZ + maxZ) / 2;
    railViewer.toScreen = function (q) { return [c.width / 2 + (q[0] - mx) * f, c.height / 2 - (q[1] - mz) * f]; };
    var g = c.getContext('2d');
    g.clearRect(0, 0, c.width, c.height);
    shapes.forEach(function (s) {
        g.beginPath();
        s.placed.forEach(function (q, i) {
            var p = railViewer.toScreen(q);
            if (i === 0) { g.moveTo(p[0], p[1]); } else { g.lineTo(p[0], p[1]); }
        });
        var chosen = s.kind === 'path' && s.index === railViewer.selected;
        g.strokeStyle = s.kind === 'path' ? (chosen ? '#0050d0' : '#000') : '#999';
        g.lineWidth = s.kind === 'path' ? (chosen ? 4 : 2) : 1;
        g.stroke();
    });
    g.fillStyle = '#c00';
    g.font = '12px sans-serif';
    connectors.forEach(function (q, i) {
        var p = railViewer.toScreen(q);
        g.beginPath();
        g.arc(p[0], p[1], i === railViewer.connector ? 6 : 4, 0, 2 * Math.PI);
        g.fill();
        g.fillText(rail.connectors[i].name, p[0] + 8, p[1] - 8);
    });
    railViewer.shapes = shapes;
}

// The route nearest to the click is highlighted and described.
function pathClicked(event) {
    var rail = module.rails[railViewer.name];
    if (!rail || !railViewer.toScreen) { return; }
    var box = railViewer.canvas.getBoundingClientRect();
    var x = event.clientX - box.left, y = event.clientY - box.top, best = -1, bestDistance = 15;
    railViewer.shapes.forEach(function (s) {
        if (s.kind !== 'path') { return; }
        s.placed.forEach(function (q) {
            var p = railViewer.toScreen(q), d = Math.hypot(p[0] - x, p[1] - y);
            if (d < bestDistance) { bestDistance = d; best = s.index; }
        });
    });
    railViewer.selected = best;
    var info = '';
    if (best >= 0) {
        var p = rail.paths[best];
        info = p.name + ': ' + p.a + ' \u2192 ' + p.b + ' \u2014 ' + p.path.map(function (s) {
            return s.kind === 'lseg' ? 'L ' + s.l : 'R ' + s.r + ' / ' + s.a + '\u00b0';
        }).join(', ');
    }
    document.getElementById('pathInfo').textContent = info;
    drawRail();
}
)JS";
}
