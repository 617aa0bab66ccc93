export { SkillsView, type SkillsViewProps } from './SkillsView';
export { AgentsView, type AgentsViewProps } from './AgentsView';
export { emptyNotice, groupByFacet, searchFields, visibleItems } from './catalogModel';
