import { lazy } from 'react';

/** The canvas editor, fetched on first use: the canvas library lives only in its chunk. */
export const FlowCanvasEditor = lazy(() => import('./canvas/FlowCanvasEditor'));
export type { FlowCanvasProps } from './canvas/FlowCanvasEditor';
