# Boards drawn from a route: F walks a tile, L and R turn; the start faces the route's first
# direction unless told otherwise, and the last tile is the finish.
# Helpers that turn a route into a board grid.
DIRS = {'N': (-1, 0), 'E': (0, 1), 'S': (1, 0), 'W': (0, -1)}
ORDER = 'NESW'
START = {'N': '^', 'E': '>', 'S': 'v', 'W': '<'}

def route(start_dir, moves):
    """moves: string of F (walk), L, R; returns list of (r,c) visited in order, starting (0,0)."""
    r, c = 0, 0
    d = ORDER.index(start_dir)
    cells = [(0, 0)]
    for m in moves:
        if m == 'L': d = (d + 3) % 4
        elif m == 'R': d = (d + 1) % 4
        elif m == 'F':
            dr, dc = DIRS[ORDER[d]]
            r, c = r + dr, c + dc
            cells.append((r, c))
    return cells

def grid(cells_chars, pad=0):
    """cells_chars: dict (r,c)->char. Returns list of row strings, '-' elsewhere."""
    rs = [r for r, _ in cells_chars]; cs = [c for _, c in cells_chars]
    r0, r1, c0, c1 = min(rs) - pad, max(rs) + pad, min(cs) - pad, max(cs) + pad
    return [''.join(cells_chars.get((r, c), '-') for c in range(c0, c1 + 1)) for r in range(r0, r1 + 1)]

def path_board(start_dir, moves, marks=None, tile='.', extra=None, face=None):
    """A board of the route's tiles: start, finish at the last cell; marks: index->char
    (negative from the end), extra: (r,c)->char relative to the start."""
    cells = route(start_dir, moves)
    assert len(set(cells)) == len(cells), ('route crosses itself', moves)
    chars = {}
    for p in cells: chars[p] = tile
    for i, ch in (marks or {}).items():
        assert 0 < i < len(cells) - 1, ('mark off the path', moves, i)
        chars[cells[i]] = ch
    chars[cells[0]] = START[face or start_dir]
    chars[cells[-1]] = 'F'
    for p, ch in (extra or {}).items(): chars[p] = ch
    return grid(chars)
