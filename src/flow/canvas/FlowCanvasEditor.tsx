// The canvas editor: a controlled projection of a definition onto the flow-graph component.
// Loaded as its own chunk, so the rest of the interface never carries the canvas library.
import {
  Background,
  Controls,
  ReactFlow,
  ReactFlowProvider,
  getNodesBounds,
  getViewportForBounds,
  useReactFlow,
  type Connection,
  type EdgeChangeset,
  type EdgeTypes,
  type FinalConnectionState,
  type NodeChangeset,
  type NodeTypes,
  type OnConnectStartParams,
  type Viewport,
} from '@xyflow/react';
import '@xyflow/react/dist/style.css';
import './canvas.css';
import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
} from 'react';
import { FlowContextMenu, type FlowContextAction } from '../FlowContextMenu';
import { FlowNodeDetails, type FlowNodeCatalog } from '../FlowNodeDetails';
import { FlowNodePicker } from '../FlowNodePicker';
import type { Definition, NodeKind, Position } from '../model';
import {
  addConnectedNode,
  addNodeAt,
  addableKinds,
  canConnect,
  connect,
  disconnect,
  duplicateNode,
  insertBetween,
  layoutLinear,
  removeNode,
  setPosition,
} from '../mutations';
import { FlowAddButtonEdge, type FlowRFEdge } from './FlowAddButtonEdge';
import { FlowMiniMap } from './FlowMiniMap';
import { CanvasActiveContext, canvasActiveStore, canvasElementOf } from './canvasFocus';
import {
  derive,
  dropEstimates,
  menuPoint,
  pointerOf,
  withoutEstimates,
  type Actions,
} from './localGraph';
import { FlowCanvasNode, KindIconDefs, KindIconPrefix, type FlowRFNode } from './FlowCanvasNode';

export interface FlowCanvasProps {
  definition: Definition;
  onChange: (next: Definition) => void;
  catalog?: FlowNodeCatalog;
}

export const NODE_TYPES: NodeTypes = {
  'schedule-trigger': FlowCanvasNode,
  ai: FlowCanvasNode,
  landscape: FlowCanvasNode,
  visualization: FlowCanvasNode,
  // A kind the bridge sent that this editor does not know still shows, with its issues.
  default: FlowCanvasNode,
};

export const EDGE_TYPES: EdgeTypes = { default: FlowAddButtonEdge };

export type PickerCtx =
  | { mode: 'after'; source: string; position?: Position; title: string }
  | { mode: 'between'; source: string; target: string; title: string }
  | { mode: 'canvas'; position: Position; title: string };

export type MenuState =
  | { variant: 'node'; x: number; y: number; nodeID: string; disabled: boolean }
  | { variant: 'canvas'; x: number; y: number };

// Fitting counts the nodes never mounted (outside the view) by their estimated boxes.
const FIT_ALL = { includeHiddenNodes: true };
const MIN_ZOOM = 0.5;
const MAX_ZOOM = 2;
const FIT_PADDING = '5%';

let editors = 0;

const HINT =
  'Hover a node and click + to add · right-click for actions · double-click to edit properties.';

export default function FlowCanvasEditor(props: FlowCanvasProps) {
  return (
    <ReactFlowProvider>
      <Editor {...props} />
    </ReactFlowProvider>
  );
}

function Editor({ definition, onChange, catalog }: FlowCanvasProps) {
  const { screenToFlowPosition } = useReactFlow<FlowRFNode, FlowRFEdge>();
  const [picker, setPicker] = useState<PickerCtx | null>(null);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [detailsID, setDetailsID] = useState<string | null>(null);
  const [active] = useState(canvasActiveStore);
  const [iconPrefix] = useState(() => `flow-kind-${++editors}-`);
  const [disabled, setDisabled] = useState<ReadonlySet<string>>(() => new Set());
  const disabledRef = useRef(disabled);
  const pending = useRef<{ source: string | null; landed: boolean }>({
    source: null,
    landed: false,
  });

  const actions = useMemo<Actions>(
    () => ({
      openAfter: (id) => setPicker({ mode: 'after', source: id, title: `Add node after ${id}` }),
      openBetween: (source, target) =>
        setPicker({
          mode: 'between',
          source,
          target,
          title: `Insert between ${source} and ${target}`,
        }),
    }),
    [],
  );

  // Whether nodes get estimated boxes: dropped when the surface turns out to have no size to cull
  // against, so a canvas that cannot measure still draws every node.
  const estimate = useRef(true);
  const [local, setLocal] = useState(() => derive(definition, [], [], disabled, actions, true));
  const [seen, setSeen] = useState(definition);
  const latest = useRef(definition);
  const localRef = useRef(local);
  localRef.current = local;

  // A definition that did not come from this editor replaces the local drawing.
  if (definition !== seen) {
    setSeen(definition);
    latest.current = definition;
    setLocal(derive(definition, local.nodes, local.edges, disabled, actions, estimate.current));
  }

  // Before the canvas first draws: with the surface's size the view starts fitted to the nodes'
  // estimated boxes, so only the nodes in that view are ever mounted.
  const surfaceRef = useRef<HTMLDivElement>(null);
  const [firstView, setFirstView] = useState<Viewport | null>();
  useLayoutEffect(() => {
    const el = surfaceRef.current;
    const w = el?.clientWidth ?? 0;
    const h = el?.clientHeight ?? 0;
    if (w === 0 || h === 0) {
      estimate.current = false;
      setLocal((cur) => ({ ...cur, nodes: withoutEstimates(cur.nodes) }));
      setFirstView(null);
      return;
    }
    const { nodes } = localRef.current;
    setFirstView(
      getViewportForBounds(getNodesBounds(nodes), w, h, MIN_ZOOM, MAX_ZOOM, FIT_PADDING),
    );
  }, []);

  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  const commit = useCallback(
    (next: Definition) => {
      latest.current = next;
      setSeen(next);
      // A removed node takes its cue along (however it was removed), so a node that later
      // reuses its id does not start out disabled.
      let cues = disabledRef.current;
      if (cues.size > 0) {
        const ids = new Set(next.nodes.map((n) => n.id));
        const kept = [...cues].filter((id) => ids.has(id));
        if (kept.length !== cues.size) {
          cues = new Set(kept);
          disabledRef.current = cues;
          setDisabled(cues);
        }
      }
      setLocal((cur) => derive(next, cur.nodes, cur.edges, cues, actions, estimate.current));
      onChangeRef.current(next);
    },
    [actions],
  );

  const setDisabledSet = useCallback(
    (next: ReadonlySet<string>) => {
      disabledRef.current = next;
      setDisabled(next);
      setLocal((cur) =>
        derive(latest.current, cur.nodes, cur.edges, next, actions, estimate.current),
      );
    },
    [actions],
  );

  const onNodesChange = useCallback(
    (changes: NodeChangeset<FlowRFNode>) => {
      const removals = changes.getByType('remove');
      for (const r of removals) changes.remove(r);
      if (!changes.isEmpty())
        setLocal((cur) => ({ ...cur, nodes: dropEstimates(changes.applyTo(cur.nodes)) }));
      if (removals.length === 0) return;
      let next = latest.current;
      for (const r of removals) next = removeNode(next, r.id);
      if (next !== latest.current) commit(next);
    },
    [commit],
  );

  const onEdgesChange = useCallback(
    (changes: EdgeChangeset<FlowRFEdge>) => {
      const removals = changes.getByType('remove');
      for (const r of removals) changes.remove(r);
      if (!changes.isEmpty()) setLocal((cur) => ({ ...cur, edges: changes.applyTo(cur.edges) }));
      if (removals.length === 0) return;
      const byId = new Map(localRef.current.edges.map((e) => [e.id, e]));
      let next = latest.current;
      let found = false;
      for (const r of removals) {
        const e = byId.get(r.id);
        if (!e) continue;
        found = true;
        next = disconnect(next, e.source, e.target);
      }
      if (found && next !== latest.current) commit(next);
    },
    [commit],
  );

  // Refused removals keep their node and the edges attached to it.
  const onBeforeDelete = useCallback(
    async ({ nodes, edges }: { nodes: FlowRFNode[]; edges: FlowRFEdge[] }) => {
      let d = latest.current;
      const gone = new Set<string>();
      for (const n of nodes) {
        const next = removeNode(d, n.id);
        if (next !== d) gone.add(n.id);
        d = next;
      }
      return {
        nodes: nodes.filter((n) => gone.has(n.id)),
        edges: edges.filter((e) => e.selected || gone.has(e.source) || gone.has(e.target)),
      };
    },
    [],
  );

  const onConnect = useCallback(
    (c: Connection) => {
      if (!c.source || !c.target || c.source === c.target) return;
      pending.current.landed = true;
      const next = connect(latest.current, c.source, c.target);
      if (next !== latest.current) commit(next);
    },
    [commit],
  );

  const isValidConnection = useCallback(
    (c: { source?: string | null; target?: string | null }) =>
      canConnect(latest.current, c.source, c.target),
    [],
  );

  const onConnectStart = useCallback((_e: MouseEvent | TouchEvent, p: OnConnectStartParams) => {
    // Only a drag out of an output can end in "add a node after this one".
    pending.current = { source: p.handleType === 'target' ? null : p.nodeId, landed: false };
  }, []);

  const onConnectEnd = useCallback(
    (event: MouseEvent | TouchEvent, _state: FinalConnectionState) => {
      const { source, landed } = pending.current;
      pending.current = { source: null, landed: false };
      if (!source || landed) return;
      const position = screenToFlowPosition(pointerOf(event));
      setPicker({ mode: 'after', source, position, title: `Add node after ${source}` });
    },
    [screenToFlowPosition],
  );

  const onNodeDragStop = useCallback(
    (_e: MouseEvent | TouchEvent, node: FlowRFNode, dragged: FlowRFNode[]) => {
      let next = latest.current;
      for (const n of dragged.length > 0 ? dragged : [node])
        next = setPosition(next, n.id, n.position);
      commit(next);
    },
    [commit],
  );

  const onNodeDoubleClick = useCallback(
    (_e: ReactMouseEvent, node: FlowRFNode) => setDetailsID(node.id),
    [],
  );

  const onNodeContextMenu = useCallback((e: ReactMouseEvent, node: FlowRFNode) => {
    e.preventDefault();
    const at = menuPoint(e);
    setMenu({
      variant: 'node',
      x: at.x,
      y: at.y,
      nodeID: node.id,
      disabled: disabledRef.current.has(node.id),
    });
  }, []);

  const onPaneContextMenu = useCallback((e: ReactMouseEvent | MouseEvent) => {
    e.preventDefault();
    setMenu({ variant: 'canvas', x: e.clientX, y: e.clientY });
  }, []);

  const onPaneClick = useCallback(() => setMenu(null), []);

  const setActive = useCallback(
    (which: 'hovered' | 'focused', key: string | null) =>
      active.set((cur) => (cur[which] === key ? cur : { ...cur, [which]: key })),
    [active],
  );
  const onNodeMouseEnter = useCallback(
    (_e: ReactMouseEvent, n: FlowRFNode) => setActive('hovered', `node:${n.id}`),
    [setActive],
  );
  const onEdgeMouseEnter = useCallback(
    (_e: ReactMouseEvent, e: FlowRFEdge) => setActive('hovered', `edge:${e.id}`),
    [setActive],
  );
  const onMouseLeave = useCallback(() => setActive('hovered', null), [setActive]);

  const onMenuAction = (action: FlowContextAction) => {
    if (!menu) return;
    if (menu.variant === 'canvas') {
      if (action.kind === 'add-here')
        setPicker({
          mode: 'canvas',
          position: screenToFlowPosition({ x: menu.x, y: menu.y }),
          title: 'Add node',
        });
      return;
    }
    const id = menu.nodeID;
    switch (action.kind) {
      case 'edit':
        setDetailsID(id);
        break;
      case 'duplicate': {
        const next = duplicateNode(latest.current, id);
        if (next !== latest.current) commit(next);
        break;
      }
      case 'delete': {
        const next = removeNode(latest.current, id);
        if (next !== latest.current) {
          if (disabledRef.current.has(id)) {
            const set = new Set(disabledRef.current);
            set.delete(id);
            disabledRef.current = set;
            setDisabled(set);
          }
          commit(next);
        }
        break;
      }
      case 'disable': {
        const set = new Set(disabledRef.current);
        if (set.has(id)) set.delete(id);
        else set.add(id);
        setDisabledSet(set);
        break;
      }
      case 'add-here':
        break;
      default: {
        const never: never = action.kind;
        void never;
      }
    }
  };

  const onPick = (kind: NodeKind) => {
    if (!picker) return;
    const d = latest.current;
    let next: Definition;
    switch (picker.mode) {
      case 'after':
        next = addConnectedNode(d, picker.source, kind, picker.position);
        break;
      case 'between':
        next = insertBetween(d, picker.source, picker.target, kind);
        break;
      case 'canvas':
        next = kind === 'ai' || kind === 'landscape' ? addNodeAt(d, kind, picker.position) : d;
        break;
      default: {
        const never: never = picker;
        void never;
        next = d;
      }
    }
    setPicker(null);
    if (next !== d) commit(next);
  };

  const openCanvasPicker = () => {
    const w = typeof window === 'undefined' ? 600 : window.innerWidth;
    const h = typeof window === 'undefined' ? 400 : window.innerHeight;
    setPicker({
      mode: 'canvas',
      position: screenToFlowPosition({ x: w / 2, y: h / 2 }),
      title: 'Add node',
    });
  };

  // Read only while the picker is open: the editor also draws on every frame of a drag.
  const pickerKinds: NodeKind[] = !picker
    ? []
    : picker.mode === 'canvas'
      ? ['ai', 'landscape']
      : addableKinds(definition);

  return (
    <section className="flow-canvas" aria-label="Flow canvas">
      <div className="flow-canvas__toolbar">
        <button type="button" className="btn" aria-keyshortcuts="A" onClick={openCanvasPicker}>
          Add node
        </button>
        <button
          type="button"
          className="btn btn--ghost"
          onClick={() => {
            const next = layoutLinear(latest.current);
            if (next !== latest.current) commit(next);
          }}
        >
          Auto-layout
        </button>
        <span className="flow-canvas__hint">{HINT}</span>
      </div>
      {local.global.length > 0 && (
        <div className="flow-alert" role="alert" aria-label="Flow validation errors">
          <ul role="list">
            {local.global.map((e, i) => (
              <li key={i}>{e.message}</li>
            ))}
          </ul>
        </div>
      )}
      <div
        ref={surfaceRef}
        className="flow-canvas__surface"
        role="region"
        aria-label="Flow canvas surface"
        onFocus={(e) => setActive('focused', canvasElementOf(e.target))}
        onBlur={(e) => setActive('focused', canvasElementOf(e.relatedTarget))}
      >
        <KindIconDefs prefix={iconPrefix} />
        <KindIconPrefix.Provider value={iconPrefix}>
          <CanvasActiveContext.Provider value={active}>
            {firstView !== undefined && (
              <ReactFlow<FlowRFNode, FlowRFEdge>
                nodes={local.nodes}
                edges={local.edges}
                nodeTypes={NODE_TYPES}
                edgeTypes={EDGE_TYPES}
                onNodesChange={onNodesChange}
                onEdgesChange={onEdgesChange}
                onBeforeDelete={onBeforeDelete}
                onConnect={onConnect}
                onConnectStart={onConnectStart}
                onConnectEnd={onConnectEnd}
                isValidConnection={isValidConnection}
                onNodeDragStop={onNodeDragStop}
                onNodeDoubleClick={onNodeDoubleClick}
                onNodeMouseEnter={onNodeMouseEnter}
                onNodeMouseLeave={onMouseLeave}
                onEdgeMouseEnter={onEdgeMouseEnter}
                onEdgeMouseLeave={onMouseLeave}
                onNodeContextMenu={onNodeContextMenu}
                onPaneContextMenu={onPaneContextMenu}
                onPaneClick={onPaneClick}
                // The canvas listens for its delete key on the whole document: not while an overlay
                // has the focus, or a Backspace there would remove what is selected behind it.
                deleteKeyCode={picker || menu || detailsID ? null : 'Backspace'}
                zoomOnDoubleClick={false}
                // Large flows: nodes and edges outside the view are not mounted, so a drag frame lays
                // out and paints only what is on screen.
                onlyRenderVisibleElements
                fitView
                fitViewOptions={FIT_ALL}
                defaultViewport={firstView ?? undefined}
                minZoom={MIN_ZOOM}
                maxZoom={MAX_ZOOM}
                proOptions={{ hideAttribution: true }}
              >
                <Background />
                <Controls showInteractive={false} fitViewOptions={FIT_ALL} />
                <FlowMiniMap ariaLabel="Flow minimap" />
              </ReactFlow>
            )}
          </CanvasActiveContext.Provider>
        </KindIconPrefix.Provider>
      </div>
      <FlowNodePicker
        open={picker !== null}
        kinds={pickerKinds}
        title={picker?.title}
        onPick={onPick}
        onCancel={() => setPicker(null)}
      />
      <FlowNodeDetails
        def={definition}
        nodeID={detailsID}
        catalog={catalog}
        onClose={() => setDetailsID(null)}
        onChange={commit}
      />
      <FlowContextMenu
        open={menu !== null}
        variant={menu?.variant ?? 'canvas'}
        x={menu?.x ?? 0}
        y={menu?.y ?? 0}
        disabledActive={menu?.variant === 'node' ? menu.disabled : false}
        onClose={() => setMenu(null)}
        onAction={onMenuAction}
      />
    </section>
  );
}
