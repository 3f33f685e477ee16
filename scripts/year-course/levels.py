# The year course, topic by topic: each level its route on the board (board.py), palette, and
# where the solver cannot stand for it (crates, counters, long searches) its official program.
# make-course turns this into the level files and the course file.
from board import path_board, route, grid, START

def pb(d, moves, marks=None, extra=None, tile='.', face=None):
    return path_board(d, moves, marks, tile, extra, face)

T = []

T.append(dict(key='Steps', id=410, firstId=4100, name='Steps and Turns', c1='D1E7C1', c2='D0D98A', ground='527B51',
  intro='The cat does what your program says, one block after the other.\nWalk moves one tile. Turn Left and Turn Right turn the cat where it stands.\nTurn Around turns it to face the other way.',
  levels=[
    dict(title='Level 1', desc='Walk to the finish tile.', commands='W', board=pb('N', 'FFF'), idea='three tiles straight on.'),
    dict(title='Level 2', desc='Walk, turn right, walk on.', commands='W,L,R', board=pb('N', 'FFRFF'), idea='one corner.'),
    dict(title='Level 3', desc='Left or right? Look where the path goes.', commands='W,L,R', board=pb('E', 'FFLFFFLFF'), idea='two left corners.'),
    dict(title='Level 4', desc='The path zigzags. This program has a bug: find it and fix it!', start='Program=W,1,R,1,W,1,L,1,W,1,R,1,W,1,R,1,W,1,R,1,W,1-Function=', commands='W,L,R', board=pb('N', 'FRFLFRFLFRF'), idea='a zigzag of five corners.'),
    dict(title='Level 5', desc='The finish is behind the cat. Turn Around!', commands='W,L,R,T', new='T', board=pb('S', 'FFF', face='N', extra={(-1, 0): '.'}), idea='the cat faces a dead end; the finish is behind it.'),
    dict(title='Level 6', desc='Turn around and find the way.', commands='W,L,R,T', new='T', board=pb('E', 'FFLFFRFF', face='W'), idea='start facing away from the path.'),
    dict(title='Level 7', desc='A long winding path.', commands='W,L,R,T', challenge=1, board=pb('N', 'FFRFFFRFFLFLFFF'), idea='a long snake.'),
    dict(title='Level 8', desc='Which way first?', commands='W,L,R,T', challenge=1, new='T', board=pb('E', 'FFRFFLFFRFFF', face='W', extra={(0, -1): '.'}), idea='the way starts behind the cat.'),
    dict(title='Level 9', desc='Stairs and a corner.', commands='W,L,R,T', challenge=1, board=pb('N', 'FFLFFRFFRFFLFF'), idea='a long bent path.'),
    dict(title='Level 10', desc='Round the bends.', commands='W,L,R,T', challenge=1, board=pb('E', 'FRFFLFFRFFLF', face='W', extra={(0, -1): '.'}), idea='a path that starts behind the cat.'),
  ]))

T.append(dict(key='Pickup', id=420, firstId=4200, name='Picking Up Coins', c1='F6E2BC', c2='F5C7C5', ground='B4874A',
  intro='Coins shine on the path. Stand on a coin and use Pick Up to take it.\nPick up every coin before the finish to earn all your stars.\nA pile of coins needs one Pick Up for each coin.',
  levels=[
    dict(title='Level 1', desc='Pick up the coin on the way.', commands='W,P', board=pb('N', 'FFF', {1: 'c'}), idea='one coin.'),
    dict(title='Level 2', desc='Two coins this time.', commands='W,P', board=pb('N', 'FFFF', {1: 'c', 3: 'c'}), idea='two coins.'),
    dict(title='Level 3', desc='A pile of three coins: pick up three times.', commands='W,P', legend={'3': 'coins 3'}, board=pb('N', 'FF', {1: '3'}), idea='a stack of three coins.'),
    dict(title='Level 4', desc='Coins round the corner.', commands='W,L,R,P', board=pb('N', 'FFFRFF', {1: 'c', 3: 'c', 4: 'c'}), idea='coins on both sides of a corner.'),
    dict(title='Level 5', desc='A coin waits at the end of a dead end.', commands='W,L,R,T,P', board=pb('N', 'FRFF', extra={(-1, -1): '.', (-1, -2): 'c'}), idea='a coin on a side branch: walk there, turn around, come back.'),
    dict(title='Level 6', desc='Piles and coins.', commands='W,L,R,P', legend={'2': 'coins 2', '4': 'coins 4'}, board=pb('E', 'FFLFFF', {1: '2', 4: '4'}), idea='two stacks.'),
    dict(title='Level 7', desc='Collect everything on the winding path.', commands='W,L,R,T,P', challenge=1, legend={'2': 'coins 2'}, board=pb('N', 'FFRFFLFFLF', {1: 'c', 3: '2', 5: 'c', 6: 'c'}), idea='coins and a stack on a winding path.'),
    dict(title='Level 8', desc='Coins on two dead ends.', commands='W,L,R,T,P', challenge=1, board=pb('N', 'FFFF', extra={(-1, 1): 'c', (-3, -1): 'c'}), idea='two side coins, one each side.'),
    dict(title='Level 9', desc='Big piles at the corners.', commands='W,L,R,P', challenge=1, official='Program=W,1,W,1,P,1,P,1,P,1,L,1,W,1,W,1,P,1,P,1,R,1,W,1,W,1,P,1,P,1,P,1,W,1-Function=', moves=17, legend={'3': 'coins 3', '2': 'coins 2'}, board=pb('E', 'FFLFFRFFF', {2: '3', 4: '2', 6: '3'}), idea='stacks at the corners.'),
  ]))

T.append(dict(key='Loop', id=430, firstId=4300, name='Counted Loops', c1='F7E8BB', c2='E6AA72', ground='893718',
  intro='When you see the same steps again and again, put them in a Loop.\nThe number on the Loop says how many times it repeats.\nFewer blocks means more stars!',
  levels=[
    dict(title='Level 1', desc='A long road. Try a Loop!', commands='W,D', new='D', board=pb('E', 'F' * 9), idea='nine tiles east.'),
    dict(title='Level 2', desc='A coin on every tile.', commands='W,P,D', new='D', board=pb('N', 'FFFFFF', {i: 'c' for i in range(1, 6)}), idea='five coins in a row.'),
    dict(title='Level 3', desc='Climb the stairs. The loop does not go round often enough: fix it!', start='Program=D,W,1,R,1,W,1,L,1,3-Function=', commands='W,L,R,D', new='D', board=pb('N', 'FRFL' * 4), idea='four steps of a staircase.'),
    dict(title='Level 4', desc='A coin on each step.', commands='W,L,R,P,D', new='D', board=pb('N', 'FRFL' * 4 + 'F', {2: 'c', 4: 'c', 6: 'c', 8: 'c'}), idea='coins on the stairs.'),
    dict(title='Level 5', desc='Every other tile has a coin.', commands='W,L,R,P,D', new='D', board=pb('E', 'F' * 9, {2: 'c', 4: 'c', 6: 'c', 8: 'c'}), idea='a coin on every second tile.'),
    dict(title='Level 6', desc='Round the square.', commands='W,L,R,P,D', new='D', challenge=1, board=pb('N', 'FFRFFRFFRF', {2: 'c', 4: 'c', 6: 'c'}), idea='three sides of a square, a coin at each corner.'),
    dict(title='Level 7', desc='Big steps.', commands='W,L,R,P,D', new='D', challenge=1, board=pb('E', 'FFLFFR' * 3, {2: 'c', 6: 'c', 10: 'c'}), idea='a staircase of long steps.', camera=1),
    dict(title='Level 8', desc='Coins on the corners of the stairs.', commands='W,L,R,P,D', new='D', challenge=1, board=pb('N', 'FFRFFL' * 2 + 'FF', {2: 'c', 4: 'c', 6: 'c', 8: 'c'}), idea='stairs of two-tile steps, a coin at each corner.', camera=1),
  ]))

T.append(dict(key='Nested', id=440, firstId=4400, name='Loops in Loops', c1='BCD1C7', c2='649D9A', ground='476067',
  intro='A Loop can go inside another Loop.\nThe inside Loop runs all its turns each time the outside Loop goes round once.\nLook for a pattern inside a pattern.',
  levels=[
    dict(title='Level 1', desc='A very long road.', commands='W,L,R,D', new='D', board=pb('E', 'F' * 15), idea='fifteen tiles: a loop of five inside a loop of three.'),
    dict(title='Level 2', desc='Long stairs.', commands='W,L,R,D', new='D', board=pb('N', 'FFFRFFFL' * 2), idea='stairs with steps three long.'),
    dict(title='Level 3', desc='Rows of coins.', commands='W,L,R,P,D', new='D', board=pb('E', 'FFFLFR' * 3 + 'F', {i: 'c' for i in (1, 2, 5, 6, 9, 10)}), idea='two stairs of coin rows.', camera=1),
    dict(title='Level 4', desc='Piles on the stairs.', commands='W,L,R,P,D', new='D', legend={'3': 'coins 3'}, board=pb('N', 'FRFL' * 4 + 'F', {2: '3', 4: '3', 6: '3', 8: '3'}), idea='a stack of three on every step.'),
    dict(title='Level 5', desc='Long stairs with a coin at each corner.', commands='W,L,R,P,D', new='D', challenge=1, board=pb('N', 'FFFRFFFL' * 2 + 'F', {3: 'c', 6: 'c', 9: 'c', 12: 'c'}), idea='long stairs with a coin at every corner.'),
    dict(title='Level 6', desc='Long steps with coins.', commands='W,L,R,P,D', new='D', challenge=1, board=pb('E', 'FFFLFR' * 3 + 'F', {i: 'c' for i in (1, 2, 3, 5, 6, 7, 9, 10, 11)}), idea='three long coin steps.', camera=1),
  ]))

T.append(dict(key='Function', id=450, firstId=4500, name='The Function Box', c1='2D103B', c2='882A68', ground='882A68', water='3A4FB8',
  intro='The Function box holds blocks you want to use again.\nPut them in the Function box once, then use the Function block wherever you need them.\nOne Function block runs everything inside the Function box.',
  levels=[
    dict(title='Level 1', desc='The same shape three times, with different turns between.', commands='W,L,R,P,F', new='F', board=pb('N', 'FFFRFFFLFFF', {1: 'c', 2: 'c', 4: 'c', 5: 'c', 7: 'c', 8: 'c'}), idea='three coin rows joined by a right and a left turn.'),
    dict(title='Level 2', desc='Find the piece that comes back. One block in the Function box is wrong: fix it!', start='Program=F,1,W,1,F,1,F,1-Function=W,1,P,1,W,1,R,1,W,1,R,1', commands='W,L,R,P,F', new='F', board=pb('E', 'FFLF' + 'RF' + 'FFLF' + 'R' + 'FFLF', {1: 'c', 5: 'c', 8: 'c'}), idea='a bend that comes back three times.'),
    dict(title='Level 3', desc='Piles to pick up.', commands='W,L,R,P,F', new='F', legend={'2': 'coins 2'}, board=pb('N', 'FFRFFLFFRFFLFF', {1: '2', 3: '2', 5: '2', 7: '2', 9: '2'}), idea='a stack of two on every second tile.'),
    dict(title='Level 4', desc='Functions and loops together.', commands='W,L,R,P,D,F', new='F', board=pb('E', 'FFFFLFFFFRFFFFF', {i: 'c' for i in (1, 2, 3, 5, 6, 7, 9, 10, 11)}), idea='coin rows with a left and then a right turn.'),
    dict(title='Level 5', desc='A tricky pattern.', commands='W,L,R,P,D,F', new='F', challenge=1, board=pb('N', 'FFRFLFFLFRFFRFLFF', {2: 'c', 5: 'c', 8: 'c', 10: 'c'}), idea='a long wiggle.'),
    dict(title='Level 6', desc='The same corner again and again.', commands='W,L,R,P,F', new='F', challenge=1, board=pb('N', 'FFRFF' + 'LFFRFF' + 'LFFF', {2: 'c', 6: 'c', 10: 'c'}), idea='a corner piece with a coin, repeated.'),
  ]))

TOPICS = T

def corners(d, moves, left='W', right='B'):
    """Marks of a route: the tile where each turn is made gets `left` or `right`."""
    marks, n = {}, 0
    for m in moves:
        if m == 'F': n += 1
        elif m == 'L' and left: marks[n] = left
        elif m == 'R' and right: marks[n] = right
    return marks

def runs(d, moves, colour, cells):
    return {i: colour for i in cells}

def sub(board, a, b):
    return [row.replace(a, b) for row in board]

T.append(dict(key='Until', id=460, firstId=4600, name='Until Loops', c1='D1E7C1', c2='9FD3A8', ground='3F7B5C',
  intro='A Repeat Until loop goes round and round until something is true.\nRepeat until the finish: the cat walks on and on and stops when it reaches the finish tile.\nYou do not need to count the tiles!',
  levels=[
    dict(title='Level 1', desc='Too far to count? Repeat until the finish.', commands='W,L,R,D,U', new='U', board=pb('E', 'F' * 13), idea='thirteen tiles, too many for one counted loop.'),
    dict(title='Level 2', desc='A coin on every tile. This program picks up too early: fix it!', start='Program=U,P,1,W,1,0-Function=', commands='W,L,R,P,D,U', new='U', board=pb('E', 'F' * 13, {i: 'c' for i in range(1, 13)}), idea='twelve coins in a row: walk once, then pick up and walk until the finish.'),
    dict(title='Level 3', desc='Coins all the way to the top.', commands='W,L,R,P,D,U', new='U', board=pb('N', 'F' * 12, {i: 'c' for i in range(1, 12)}), idea='eleven coins up a long road.'),
    dict(title='Level 4', desc='Two coins on every tile.', commands='W,L,R,P,D,U', new='U', challenge=1, legend={'2': 'coins 2'}, board=pb('E', 'F' * 13, {i: '2' for i in range(1, 13)}), idea='a stack of two on every tile.'),
  ]))

_w1 = 'F' * 11 + 'RFF'
_w3 = 'FFFFR' + 'FFFFFFR' + 'FFFR' + 'FF'
T.append(dict(key='While', id=470, firstId=4700, name='While Loops', c1='BCD1E7', c2='8FB8DE', ground='4A6A8A', water='3E7A4A',
  intro='A While loop repeats while something stays true.\nWhile the cat stands on a white tile, walk! When the tiles change colour, the loop stops.\nLook at the colours of the tiles.',
  levels=[
    dict(title='Level 1', desc='Walk while the tiles are white.', commands='W,L,R,D,H', new='H', legend={'S': 'white + start N'}, board=sub(pb('N', _w1, {i: 'W' for i in range(1, 11)}), '^', 'S'), idea='eleven white tiles, then a corner.'),
    dict(title='Level 2', desc='Each blue road ends at a corner.', commands='W,L,R,D,H', new='H', legend={'S': 'blue + start N'}, board=sub(pb('N', _w3, {**{i: 'B' for i in (1, 2, 3, 5, 6, 7, 8, 9, 11, 12)}, 14: 'B'}), '^', 'S'), idea='blue roads of different lengths, one right turn after each.'),
    dict(title='Level 3', desc='Round and round the blue spiral.', commands='W,L,R,D,H', new='H', challenge=1, legend={'S': 'blue + start N'}, board=sub(pb('N', 'FFFFFFR' 'FFFFFFR' 'FFFFR' 'FFFFR' 'FFR' 'F', {i: 'B' for i in (1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 17, 18, 19, 21)}), '^', 'S'), idea='a spiral of blue roads.'),
    dict(title='Level 4', desc='White all the way to the finish.', commands='W,L,R,D,H', new='H', legend={'S': 'white + start E'}, board=sub(pb('E', 'F' * 10, {i: 'W' for i in range(1, 10)}), '>', 'S'), idea='white tiles up to the finish.', camera=1),
    dict(title='Level 5', desc='Blue tiles with coins.', commands='W,L,R,P,D,H', new='H', challenge=1, legend={'k': 'blue + coin'}, board=pb('N', 'F' * 11, {i: 'k' for i in range(1, 11)}), idea='walk onto the blue road, then pick up and walk while on blue.'),
    dict(title='Level 6', desc='A very long blue road, then a corner.', commands='W,L,R,D,H', new='H', challenge=1, legend={'S': 'blue + start E'}, board=sub(pb('E', 'F' * 13 + 'LFFF', {i: 'B' for i in range(1, 13)}), '>', 'S'), idea='thirteen tiles of blue, too many to count in one loop.', camera=1),
  ]))

_i2 = 'FFLFFFRFRFFLFFFLF'
_i3 = 'FFRFLFFLFFRFFRFLFF'
T.append(dict(key='If', id=480, firstId=4800, name='If and Else', c1='F7E8BB', c2='F2C57C', ground='9A6B2F', water='3E7A4A',
  intro='If asks a question: is there a coin here? Is this tile white?\nThe blocks inside If only run when the answer is yes.\nElse holds what to do when the answer is no.',
  levels=[
    dict(title='Level 1', desc='Pick up a coin only if there is one.', commands='W,L,R,P,D,U,I', new='I', official='Program=U,W,1,I,P,1,1,0-Function=', moves=4, board=pb('E', 'F' * 12, {i: 'c' for i in (2, 3, 5, 8, 9, 11)}), idea='coins here and there on a long road.'),
    dict(title='Level 2', desc='White means turn left, blue means turn right. The colours are mixed up: fix them!', start='Program=U,W,1,I,L,1,3,I,R,1,2,0-Function=', commands='W,L,R,D,U,I,E', new='IE', official='Program=U,W,1,I,L,1,2,I,R,1,3,0-Function=', moves=6, legend={'S': 'white + start N'}, board=sub(pb('N', _i3, corners('N', _i3)), '^', 'S'), idea='turn at every corner the colour says.'),
    dict(title='Level 3', desc='Coins and colours.', commands='W,L,R,P,D,U,I,E', new='IE', official='Program=U,W,1,I,P,1,1,I,L,1,2,I,R,1,3,0-Function=', moves=8, board=pb('E', 'FFFLFFRFFFRFLFFF', {**corners('E', 'FFFLFFRFFFRFLFFF'), 1: 'c', 4: 'c', 7: 'c', 11: 'c'}), idea='coins on the road and coloured corners.', camera=1),
    dict(title='Level 4', desc='Blue tiles have coins.', commands='W,L,R,P,D,U,I,E', new='IE', challenge=1, board=pb('N', 'FFFFFFFFFFFF', {2: 'B', 3: 'B', 6: 'B', 10: 'B'}, extra=None), legend={'k': 'blue + coin'}, idea='coins on blue tiles.'),
    dict(title='Level 5', desc='Turn left on the white tiles.', commands='W,L,R,D,U,I', new='I', board=pb('N', 'FFFFFLFFFFLFFFLFFLF', corners('N', 'FFFFFLFFFFLFFFLFFLF')), idea='a spiral whose corners are white.'),
    dict(title='Level 6', desc='Turn right on the blue tiles.', commands='W,L,R,D,U,I', new='I', challenge=1, board=pb('E', 'FFFFFRFFFFRFFFRFFRF', corners('E', 'FFFFFRFFFFRFFFRFFRF')), idea='a spiral whose corners are blue.'),
    dict(title='Level 7', desc='Coins and white corners.', commands='W,L,R,P,D,U,I', new='I', challenge=1, official='Program=U,W,1,I,P,1,1,I,L,1,2,0-Function=', moves=6, board=pb('N', 'FFFFFLFFFFLFFFLFFLF', {**corners('N', 'FFFFFLFFFFLFFFLFFLF'), 2: 'c', 3: 'c', 7: 'c', 11: 'c'}), idea='the white-cornered spiral with coins here and there.'),
  ]))
for _lv in T[-1]['levels']:
    if _lv['desc'] == 'Blue tiles have coins.': _lv['board'] = sub(_lv['board'], 'B', 'k')

T.append(dict(key='Diamond', id=490, firstId=4900, name='Diamonds', c1='E3D7F5', c2='B9A3E3', ground='6A4F9A',
  intro='Diamonds sparkle! Pick Up takes coins, Collect Diamond takes diamonds.\nThe Collect block with a choice can take either one: choose the coin or the diamond on it.\nCollect everything for three stars.',
  levels=[
    dict(title='Level 1', desc='Collect the diamond.', commands='W,P,G', new='G', board=pb('N', 'FFF', {2: 'd'}), idea='one diamond.'),
    dict(title='Level 2', desc='Coins and diamonds.', commands='W,L,R,P,G,D', new='G', board=pb('E', 'FFFFFFF', {1: 'c', 2: 'd', 3: 'c', 4: 'd', 5: 'c', 6: 'd'}), idea='coin, diamond, coin, diamond.'),
    dict(title='Level 3', desc='Use the Collect block: choose coin or diamond.', commands='W,L,R,C,D', new='C', board=pb('N', 'FFRFFLFFRFFL' + 'F', {1: 'd', 2: 'c', 3: 'd', 4: 'c', 5: 'd', 6: 'c', 7: 'd', 8: 'c'}), idea='collect choice on stairs.'),
    dict(title='Level 4', desc='Is it a coin or a diamond?', commands='W,L,R,P,G,D,U,I', new='I', official='Program=U,W,1,I,G,1,4,I,P,1,1,0-Function=', moves=6, board=pb('E', 'F' * 12, {1: 'd', 2: 'c', 4: 'd', 5: 'd', 7: 'c', 9: 'd', 10: 'c'}), idea='a mixed road: If on a diamond, If on a coin.'),
    dict(title='Level 5', desc='Diamond stairs.', commands='W,L,R,C,D,U', new='C', challenge=1, board=pb('N', 'FRFL' * 6 + 'F', {i: 'd' for i in range(2, 13, 2)}), idea='a diamond on every step.'),
    dict(title='Level 6', desc='Diamonds here and there.', commands='W,L,R,G,D,U,I', new='G', challenge=1, official='Program=U,W,1,I,G,1,4,0-Function=', moves=4, board=pb('E', 'F' * 12, {i: 'd' for i in (1, 3, 4, 7, 10)}), idea='diamonds on a long road: If on a diamond.'),
    dict(title='Level 7', desc='Coin or diamond? Choose with If.', commands='W,L,R,C,D,U,I', new='C', challenge=1, official='Program=U,W,1,I,C,1,4,I,C,0,1,0-Function=', moves=6, board=pb('E', 'F' * 12, {1: 'c', 2: 'd', 4: 'd', 5: 'c', 6: 'c', 9: 'd', 10: 'c'}), idea='a mixed road with the collect choice inside two Ifs.'),
  ]))

_spiral = 'F' + 'R' + 'FF' + 'R' + 'FFF' + 'R' + 'FFFF' + 'R' + 'FFFFF'
_spiral3 = 'F' + 'R' + 'FFF' + 'R' + 'FFFFF' + 'R' + 'FFFFFFF'
_dspiral = 'F' + 'L' + 'FF' + 'L' + 'FFF' + 'L' + 'FFFF' + 'L' + 'FFFFF'
T.append(dict(key='Counter', id=500, firstId=5000, name='Counters c and d', c1='F5D6E0', c2='E8A0B8', ground='8A3F5C',
  intro='A counter is a box for a number. c and d are counters.\nSet c to a number, and Increase c makes it bigger.\nA Loop c times repeats as many times as c says, and If c less than asks if c is still small.',
  levels=[
    dict(title='Level 1', desc='Each road is one tile longer. Make c grow!', commands='W,L,R,D,S,A,M', new='MSA', legend={'n': 'counter 1'}, official='Program=S,1,D,M,W,1,0,R,1,A,1,5-Function=', moves=6, board=pb('N', _spiral, extra={(1, 0): 'n'}), idea='a spiral whose roads grow by one; the sign shows where c starts.'),
    dict(title='Level 2', desc='Now with d.', commands='W,L,R,D,X,Y,M', new='MXY', official='Program=X,1,D,M,W,1,1,L,1,Y,1,5-Function=', moves=6, board=pb('N', _dspiral), idea='the same spiral the other way, counted with d.'),
    dict(title='Level 3', desc='Each road is two tiles longer.', commands='W,L,R,D,S,A,M', new='MSA', official='Program=S,1,D,M,W,1,0,R,1,A,2,4-Function=', moves=6, board=pb('N', _spiral3), idea='roads of 1, 3, 5 and 7 tiles.', camera=1),
    dict(title='Level 4', desc='Pick up coins while c is less than 5.', commands='W,L,R,P,U,S,A,B', new='B', official='Program=S,0,U,W,1,A,1,B,P,1,5,0-Function=', moves=6, board=pb('E', 'F' * 12, {1: 'c', 2: 'c', 3: 'c', 4: 'c'}), idea='coins on the first four tiles of a long road.'),
    dict(title='Level 5', desc='Pick up coins while d is less than 4.', commands='W,L,R,P,U,X,Y,N', new='N', official='Program=X,0,U,W,1,Y,1,N,P,1,4,0-Function=', moves=6, board=pb('N', 'F' * 11, {1: 'c', 2: 'c', 3: 'c'}), idea='coins on the first three tiles of a long road.'),
    dict(title='Level 6', desc='A growing spiral with coins.', commands='W,L,R,P,D,S,A,M', new='MSA', challenge=1, official='Program=S,1,D,M,W,1,0,P,1,R,1,A,1,4,M,W,1,0-Function=', moves=9, board=pb('N', _spiral, {1: 'c', 3: 'c', 6: 'c', 10: 'c'}), idea='a coin at every corner of the spiral.'),
    dict(title='Level 7', desc='Stairs that grow.', commands='W,L,R,D,S,A,M', new='MSA', challenge=1, official='Program=S,1,D,M,W,1,0,R,1,M,W,1,0,L,1,A,1,3-Function=', moves=9, board=pb('N', 'FRFL' + 'FFRFFL' + 'FFFRFFF'), idea='steps of 1, 2 and 3 tiles.', camera=1),
    dict(title='Level 8', desc='Start d at 2.', commands='W,L,R,D,X,Y,M', new='MXY', challenge=1, official='Program=X,2,D,M,W,1,1,R,1,Y,1,4-Function=', moves=6, board=pb('N', 'FFRFFFRFFFFRFFFFF'), idea='a spiral of 2, 3, 4 and 5 tiles, counted with d.'),
  ]))

_holes = 'LFRFFRFLFFLFRF'
T.append(dict(key='Mixed', id=510, firstId=5100, name='Mixed Challenges', c1='2D103B', c2='5B3F8C', ground='5B3F8C', water='3A4FB8',
  intro='Now use everything you know!\nTeleporters carry the cat to another place, holes and walls are in the way, and the cat can push crates.\nThink before you build, and try your program step by step.',
  levels=[
    dict(title='Level 1', desc='Step on the teleporter to go up high, then turn around.', commands='W,L,R,T,D,U', new='', board=['F...T', '-----', '>...T'], heights=['22222', '00000', '00000'], idea='a teleporter pad carries the cat up onto the high road.'),
    dict(title='Level 2', desc='Do not fall in the holes!', commands='W,L,R,P', new='', official='Program=L,1,W,1,R,1,W,1,P,1,W,1,R,1,W,1,L,1,W,1,W,1,L,1,W,1,P,1,R,1,W,1-Function=', moves=16, board=pb('E', _holes, {2: 'c', 7: 'c'}, extra={(0, 1): 'O', (-1, 3): 'O', (0, 5): 'O'}), idea='holes on the straight way; the path goes round them.'),
    dict(title='Level 3', desc='Walls block the way.', commands='W,L,R,P', new='', official='Program=W,1,W,1,R,1,W,1,P,1,W,1,L,1,W,1,W,1,L,1,W,1,W,1,R,1,W,1,P,1,W,1-Function=', moves=16, board=pb('N', 'FFRFFLFFLFFRFF', {3: 'c', 9: 'c'}, extra={(-5, 1): '#', (-4, 3): '#', (-7, 1): '#'}), idea='walls where the path turns.'),
    dict(title='Level 4', desc='Push the crate out of the way.', commands='W,L,R,D,U', new='', official='Program=D,W,1,5-Function=', moves=2, legend={'k': 'crate ObjectMoveDetector'}, board=['>.k..F'], idea='a crate to push off the end of the road.'),
    dict(title='Level 5', desc='Another crate to push.', commands='W,L,R,D,U', new='', official='Program=D,W,1,4,L,1,W,1,W,1-Function=', moves=5, legend={'k': 'crate ObjectMoveRigidbodyDetector'}, board=['----F', '----.', '>.k..'], idea='push the crate off the corner, then turn.'),
    dict(title='Level 6', desc='Push the crate into the hole to make a bridge.', commands='W,L,R,D,U', new='', official='Program=D,W,1,5-Function=', moves=2, legend={'k': 'crate ObjectMoveRigidbodyDetector2'}, board=['>k.O.F'], idea='the crate falls into the hole and fills it.', challenge=1),
    dict(title='Level 7', desc='Up, over and down again. The sign hides a number: what can it be?', commands='W,L,R,T,P', new='', official='Program=W,1,W,1,P,1,W,1,W,1,W,1,W,1,W,1,P,1,W,1,T,1,W,1,W,1,P,1,W,1,W,1-Function=', moves=16, challenge=1, legend={'R': 'teleporter Red', 'n': 'counter ?'}, board=['T..cR', 'n----', '>.c.T', '-----', 'F.c.R'], heights=['44444', '00000', '00000', '00000', '00000'], idea='two teleporter pairs; the sign hides a surprise number.'),
    dict(title='Level 8', desc='Two crates, two holes.', commands='W,L,R,D,U', new='', challenge=1, official='Program=D,W,1,7-Function=', moves=2, legend={'k': 'crate ObjectMoveRigidbodyDetector2'}, board=['>kO.kO.F'], idea='each crate fills the hole in front of it.'),
    dict(title='Level 9', desc='Through the teleporter and back.', commands='W,L,R,T,D,U', new='', challenge=1, legend={'R': 'teleporter Blue'}, board=['>..R', '-O--', 'F..R'], idea='a pad carries the cat to the lower road, then back along it.'),
  ]))
